// The zephra executable: everything it does is in the app library.
#include "app/ProgramEntry.h"

int main()
{
    return RunProgram();
}
