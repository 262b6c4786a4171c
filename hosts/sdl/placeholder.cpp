// The window host arrives with its issue.
