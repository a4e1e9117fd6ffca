#pragma once

class IResourceLibrary;

// A resource: its id and the library that holds it (the program's own
// resources when none is named).
class IResourceId {
public:
    IResourceId(unsigned long id);
    IResourceId(unsigned long id, const IResourceLibrary& library) : resourceId(id), lib(&library) {}

    unsigned long id() const { return resourceId; }
    const IResourceLibrary& resourceLibrary() const { return *lib; }

private:
    unsigned long resourceId;
    const IResourceLibrary* lib;
};
