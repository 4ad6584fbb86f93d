// Holder of the shared precompiled header: compiled once, reused by every target.
