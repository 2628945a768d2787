// Turns GLFW's window callbacks into window events of the running loop.
#pragma once

struct GLFWwindow;

namespace platform::detail {

struct RunState;

// Installs the callbacks on `window`, whose user pointer must be `state`.
void InstallInputCallbacks(GLFWwindow* window);

// The answer the drop's source gets when the drop handled last ends: whether its files were taken.
void AnswerDrop(bool taken);

// Reads the window's and framebuffer's sizes, the pixel scale and the content scale into the state.
void ReadSizes(RunState& state);

// The content scale comes from a resource any program on the display may set (`Xft.dpi`): fonts are baked at
// their size times it, so a scale far out of the usual range would ask for atlases no display can show.
inline constexpr float kSmallestContentScale = 0.5f;
inline constexpr float kLargestContentScale = 4.0f;
// The reported scale brought into that range; a scale that is no positive number gives 1.
float UsableContentScale(float reported);

}  // namespace platform::detail
