# Renders the SVG that `shortcode --svg` writes (a viewBox in modules, a white
# background and one path of axis-aligned rectangles drawn with M, h, v and z)
# as a plain PGM image at 4 pixels per module, for zbarimg to read.
BEGIN { scale = 4 }
{ doc = doc $0 "\n" }
END {
    $0 = doc
    if (!match($0, /viewBox="0 0 [0-9]+ [0-9]+"/)) { print "no viewBox" > "/dev/stderr"; exit 1 }
    split(substr($0, RSTART, RLENGTH), box, /[ "]/)
    side = box[4] + 0
    if (!match($0, / d="[^"]*"/)) { print "no path" > "/dev/stderr"; exit 1 }
    d = substr($0, RSTART + 4, RLENGTH - 5)
    for (y = 0; y < side; y++) for (x = 0; x < side; x++) dark[x, y] = 0
    # Tokenise into commands and numbers.
    gsub(/[MmHhVvZz]/, " & ", d)
    n = split(d, tok, /[ ,]+/)
    cx = 0; cy = 0
    for (i = 1; i <= n; i++) {
        t = tok[i]
        if (t == "") continue
        if (t == "M") { cx = tok[++i] + 0; cy = tok[++i] + 0; minx = cx; maxx = cx; miny = cy; maxy = cy }
        else if (t == "h") { cx += tok[++i]; track() }
        else if (t == "v") { cy += tok[++i]; track() }
        else if (t == "z" || t == "Z") {
            # Each subpath is one rectangle: fill its bounding box, then return to its start.
            for (y = miny; y < maxy; y++) for (x = minx; x < maxx; x++) dark[x, y] = 1
        } else { print "unexpected path token " t > "/dev/stderr"; exit 1 }
    }
    print "P2"; print side * scale, side * scale; print 255
    for (y = 0; y < side * scale; y++) {
        line = ""
        for (x = 0; x < side * scale; x++) line = line (dark[int(x / scale), int(y / scale)] ? "0 " : "255 ")
        print line
    }
}
function track() {
    if (cx < minx) minx = cx; if (cx > maxx) maxx = cx
    if (cy < miny) miny = cy; if (cy > maxy) maxy = cy
}
