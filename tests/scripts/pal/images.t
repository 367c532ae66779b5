# Images: grabbed from the screen, saved as PCX files, loaded back by pal'GetImage and
# pal'LoadPcx, put back by a rule and freed; handles are 4-byte strings.

=== an image grabbed, saved as PCX, loaded and put back
--- script
sub same {   # whether the rectangle at x, y shows the same dots at x + dx, y + dy
    local($x1, $y1, $x2, $y2, $dx, $dy) = @_;
    for ($y = $y1; $y <= $y2; $y++) {
        for ($x = $x1; $x <= $x2; $x++) {
            return 0 if &pal'GetDot($x, $y) != &pal'GetDot($x + $dx, $y + $dy);
        }
    }
    1;
}
sub ink { local($x1, $y1, $x2, $y2) = @_; local($n) = 0;
    for ($y = $y1; $y <= $y2; $y++) { for ($x = $x1; $x <= $x2; $x++) { $n += &pal'GetDot($x, $y); } }
    $n;
}
&pal'PalInit();
&pal'SelectFont($pal'LargeFont);
&pal'WriteText(2, 2, "PCX");
&pal'Line(0, 0, 60, 17);
$image = &pal'GetImage(0, 0, 60, 17);
print length($image), "\n";
print &pal'SaveImage($image, "picture.pcx"), "\n";
$loaded = &pal'GetImage("picture.pcx");
$pcx = &pal'LoadPcx("picture.pcx");
$inverted = &pal'LoadPcx("picture.pcx", 1);
&pal'PutImage($loaded, 200, 100, $pal'ForceRule);
&pal'PutImage($pcx, 300, 100, $pal'ForceRule);
&pal'PutImage($inverted, 400, 100, $pal'ForceRule);
print &same(0, 0, 60, 17, 200, 100), &same(0, 0, 60, 17, 300, 100), "\n";
print &ink(0, 0, 60, 17) + &ink(400, 100, 460, 117) == 61 * 18 ? "inverted\n" : "not inverted\n";
&pal'PutImage($pcx, 300, 100, $pal'XorRule);
print &ink(300, 100, 360, 117), "\n";
print &pal'FreeImage($image, $loaded, $pcx), "\n";
print &pal'FreeImage($inverted), "\n";
print &ink(0, 0, 60, 17) > 50 ? "drawn\n" : "blank\n";
--- stdout
4
1
11
inverted
0
3
1
drawn

=== images that cannot be had are 0
--- file bad.pcx
not a picture at all
--- script
print &pal'LoadPcx("missing.pcx"), " ", &pal'GetImage("missing.pcx"), "\n";
print &pal'LoadPcx("bad.pcx"), " ", &pal'GetImage("bad.pcx"), "\n";
$i = &pal'GetImage(0, 0, 9, 9);
print &pal'SaveImage($i, "no/such/dir/x.pcx"), "\n";
--- stdout
0 0
0 0
0

=== the grabbed rectangle must lie on the screen
--- script
for $r ("0,0,639,199", "0,0,640,10", "0,0,10,200", "-1,0,10,10", "0,-1,10,10", "639,199,0,0") {
    eval "\$i = &pal'GetImage($r);";
    print "$r: ", $@ eq '' ? "ok\n" : $@;
}
--- stdout
0,0,639,199: ok
0,0,640,10: Check PAL function documentation in manual! at (eval) line 1.
0,0,10,200: Check PAL function documentation in manual! at (eval) line 1.
-1,0,10,10: Check PAL function documentation in manual! at (eval) line 1.
0,-1,10,10: Check PAL function documentation in manual! at (eval) line 1.
639,199,0,0: ok

=== images are put by the drawing rules
--- script
&pal'ClrBlock(0, 0, 7, 0, 1);
&pal'ClrBlock(0, 0, 3, 0, 0);
$i = &pal'GetImage(0, 0, 7, 0);   # four white, four black
for $rule (0 .. 8) {
    &pal'ClrBlock(0, 10, 7, 10, 0);
    &pal'ClrBlock(0, 10, 1, 10, 1);
    &pal'ClrBlock(4, 10, 5, 10, 1);   # under it: black white twice
    &pal'PutImage($i, 0, 10, $rule);
    $row = '';
    for $x (0 .. 7) { $row .= &pal'GetDot($x, 10); }
    print "$rule $row\n";
}
--- stdout
0 00001111
1 00001100
2 11001111
3 11000011
4 11110000
5 11000000
6 11111100
7 00111100
8 11001111
