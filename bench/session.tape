# The fixed session whose instruction count bench/run prints: start-up,
# three page turns, the idle desktop, Esc.
key Enter
key PgDn
key PgDn
key PgUp
wait 10s
key Esc
