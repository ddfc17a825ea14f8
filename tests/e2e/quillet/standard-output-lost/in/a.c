/* A bare logical-and of two names, without a terminating semicolon. */
a && b
