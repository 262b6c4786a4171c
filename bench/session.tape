# The fixed session whose instruction count bench/run prints: start-up,
# three page turns, ten seconds on the desktop, the calendar, the
# calculator, Esc. (A wallpaper pattern and the screen saver join it when the
# bench menu has wallpapers and the saver exists.)
key Enter
key PgDn
key PgDn
key PgUp
wait 10s
key Alt+C
key PgDn
key Esc
key Alt+N
type 12+34=
key Esc
key Esc
