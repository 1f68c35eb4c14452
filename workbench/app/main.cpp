// lumarc, the workbench: its windows are workbench/qt's.
#include "qt/application.h"

int main(int argc, char** argv) { return lumarc::RunWorkbench(argc, argv); }
