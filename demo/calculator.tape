# The calculator over the demo desktop: Alt+N, a computation with a number in
# memory, the error text and the key it swallows, the hexadecimal view, a key
# held down with the mouse, and the close box.
key Enter
key Alt+N
shot calculator-open
type 2.5M2+3*4=
shot calculator-computed
type 5/0=
shot calculator-error
key Enter
shot calculator-after-error
type 255H
shot calculator-hex
press left 300 230
shot calculator-key-held
release left
shot calculator-key-released
click left 260 150
shot calculator-closed
key Esc
