# Renders the terminal drawing of `shortcode --qr` as a plain PGM image at 4
# pixels per module, for zbarimg to read. The caller has replaced the half-block
# glyphs by letters: F (full block), U (upper half), L (lower half); a blank is a
# cell of two dark modules.
{ rows[NR] = $0; if (length($0) > width) width = length($0) }
END {
    scale = 4
    for (r = 1; r <= NR; r++) {
        for (x = 1; x <= width; x++) {
            c = substr(rows[r], x, 1)
            top[r, x] = (c == "F" || c == "U") ? 255 : 0
            bottom[r, x] = (c == "F" || c == "L") ? 255 : 0
        }
    }
    print "P2"; print width * scale, 2 * NR * scale; print 255
    for (r = 1; r <= NR; r++) for (half = 0; half < 2; half++) for (k = 0; k < scale; k++) {
        line = ""
        for (x = 1; x <= width; x++) {
            v = half ? bottom[r, x] : top[r, x]
            for (j = 0; j < scale; j++) line = line v " "
        }
        print line
    }
}
