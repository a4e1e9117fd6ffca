/*
 * Uses the current application's user resource library when no library is named.
 */
#include "IResourceId.h"

#include "IApplication.h"

IResourceId::IResourceId(unsigned long id)
    : resourceId(id), lib(&IApplication::current().userResourceLibrary())
{
}
