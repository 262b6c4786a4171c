namespace kestran {}
