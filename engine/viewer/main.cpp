// The program entry of Movanto, apart from the rest so tests can link it.
#include "engine/base/main_frame.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  return RunMainFrame(CreateMainFrame, instance, commandLine);
}

int main(int argc, char** argv) { return headless::RunProgram(argc, argv, WinMain); }
