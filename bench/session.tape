# The fixed session whose instruction count bench/run prints: start-up
# (a wallpaper pattern under the first page), three page turns, ten seconds
# on the desktop, the next wallpaper, the screen saver for ten seconds, the
# calendar, the calculator, Esc.
key Enter
key PgDn
key PgDn
key PgUp
wait 10s
key Alt+W
key Tab
wait 10s
key Space
key Alt+C
key PgDn
key Esc
key Alt+N
type 12+34=
key Esc
key Esc
