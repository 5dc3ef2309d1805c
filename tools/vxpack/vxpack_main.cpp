// vxpack: ships a folder tree as one chunk archive and back.
#include "tools/vxpack/VxPack.h"
#include "tools/vxpack/VxPackTemporary.h"

#include <cstdio>

int main(int argc, char** argv)
{
    vxpackCleanUpOnSignals();
    return runVxpack(argc, argv, stdout, stderr);
}
