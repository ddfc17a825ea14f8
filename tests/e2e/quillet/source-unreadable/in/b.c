/* A lone scope-qualified name, with no statement around it. */
b::c
