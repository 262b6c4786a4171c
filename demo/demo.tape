# The demo: the notice, the desktop, a walk over the icons, page two, and EXIT.
shot notice
key Enter
shot desktop
key Right
key Down
shot highlight
wait 2s
key PgDn
shot page-two
click left 612 8
shot page-one
key End
shot last-icon
key Esc
