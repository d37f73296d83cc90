// Holds the compiled-in pictures; the resources come from CMake.
