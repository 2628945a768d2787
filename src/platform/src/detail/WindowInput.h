// Turns GLFW's window callbacks into window events of the running loop.
#pragma once

struct GLFWwindow;

namespace platform::detail {

struct RunState;

// Installs the callbacks on `window`, whose user pointer must be `state`.
void InstallInputCallbacks(GLFWwindow* window);

// Reads the window's and framebuffer's sizes and the pixel scale into the state.
void ReadSizes(RunState& state);

}  // namespace platform::detail
