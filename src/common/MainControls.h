#pragma once

// The controls of the main window (form1), named once for the core that writes them and the
// window that builds them.
namespace MainControls {

inline constexpr char sendLamp[] = "led1";    // turns red when a key code goes out
inline constexpr char receiveLamp[] = "led2"; // toggles with every screen
inline constexpr char updateTimer[] = "UpDATE_Timer";

} // namespace MainControls
