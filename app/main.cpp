#include "IApplication.h"
#include "RunPlayer.h"

int main(int argc, char* argv[])
{
    // The application object ends with main, before the process's exit handlers run.
    IApplication::Session session(argc, argv);
    return runPlayer();
}
