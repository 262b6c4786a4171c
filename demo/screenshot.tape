# The README's picture of the demo desktop: docs/demo.png (renew it with
# scripts/screenshot when the demo changes).
key Enter
key Right
key Right
shot demo
key Esc
