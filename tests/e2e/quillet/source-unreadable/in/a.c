/* One line of plain text: two words joined by a single ampersand. */
secret & old
