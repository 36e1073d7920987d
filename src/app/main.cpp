#include "program/start.h"

int main(int argc, char *argv[])
{
    return hanapot::runProgram(argc, argv);
}
