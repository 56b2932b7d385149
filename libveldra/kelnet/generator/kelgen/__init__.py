"""The message-family generator: one family definition in, C++ classes out."""
