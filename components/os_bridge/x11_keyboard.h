// X11Keyboard - finds the key (and Shift) that types a keysym, and lends spare keycodes to
// keysyms that no key of the current layout has.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include <X11/Xlib.h>

#include "components/os_bridge/x11_connection.h"

namespace os_bridge {

struct KeyStroke
{
    KeyCode code = 0;
    bool shift = false;
};

class X11Keyboard
{
public:
    explicit X11Keyboard(X11Connection &x);
    /// Gives the lent keycodes back to the layout.
    ~X11Keyboard();
    X11Keyboard(const X11Keyboard &) = delete;
    X11Keyboard &operator=(const X11Keyboard &) = delete;

    /// Reads the keyboard mapping again (the user may have switched layouts).
    void refresh();
    /// How to type sym; no value when no key has it and no spare keycode is left.
    std::optional<KeyStroke> stroke_for(KeySym sym);

private:
    KeySym _sym_at(int code, int level) const;
    std::optional<KeyStroke> _lend_spare(KeySym sym);

    X11Connection &m_x;
    int m_min_code = 0;
    int m_max_code = 0;
    int m_per_code = 0;
    std::vector<KeySym> m_map;
    std::vector<KeyCode> m_spares;
    std::size_t m_next_spare = 0;
    std::map<KeySym, KeyCode> m_lent;
};

/// The keysym that types a Unicode character.
KeySym keysym_for_char(char32_t c);

} // namespace os_bridge
