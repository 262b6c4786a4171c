# The demo: the notice, the desktop, a walk over the icons, page two, the
# Tools sub-menu and back, the pop-up menu, the calendar (paged by clicks),
# the calculator, another wallpaper, and EXIT.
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
click left 40 40
shot tools-sub-menu
key Enter
shot back-to-main
key F1
shot popup-menu
key Esc
key Alt+C
shot calendar
# Back a month on the month name, on a year on the year (right button).
click left 250 165
click right 370 165
shot calendar-clicked
key Esc
key Alt+N
shot calculator
key Esc
key Alt+W
shot next-wallpaper
key Esc
