// Stands in for WinMain: joins the arguments into the one command line the
// program receives (and ignores), runs it, and exits with its status: 0
// when the show played or the user ended it, 1 when it failed.

#include "engine/kernel/VxSetup.h"


#include <string>

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            commandLine += ' ';
        }
        commandLine += argv[i];
    }
    // SDL is left to the end of the process: shutting it down would free the
    // video device but not the OpenGL driver it keeps loaded for the run.
    return vxRunProgram(commandLine.c_str());
}
