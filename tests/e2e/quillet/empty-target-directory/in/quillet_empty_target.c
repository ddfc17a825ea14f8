/* A single bare identifier, with no declaration or statement around it. */
x
