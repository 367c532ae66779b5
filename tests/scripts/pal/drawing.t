# Drawing through the bindings: lines with line types, rectangles with the fill mask in
# both of pal'SetMask's forms, blocks, dots, scrolling, text in the three fonts, and the
# library's figures.

=== the fill mask's eight bytes in order
--- script
sub row { local($y) = @_; local($r) = ''; for $x (0 .. 7) { $r .= &pal'GetDot($x, $y); } $r; }
&pal'SetMask(128, 64, 32, 16, 8, 4, 2, 1);
&pal'Rectangle(0, 0, 7, 7, $pal'PatternFill);
for $y (0 .. 7) { print &row($y), "\n"; }
&pal'SetMask("\xF0\x0F\xFF\x00\xAA\x55\x81\x18");
&pal'Rectangle(0, 0, 7, 7, $pal'PatternFill);
for $y (0 .. 7) { print &row($y), "\n"; }
&pal'SetMask("\xFF");   # shorter than eight bytes: the rest are 0
&pal'Rectangle(0, 0, 7, 7, $pal'PatternFill);
print &row(0), " ", &row(1), "\n";
--- stdout
10000000
01000000
00100000
00010000
00001000
00000100
00000010
00000001
11110000
00001111
11111111
00000000
10101010
01010101
10000001
00011000
11111111 00000000

=== lines, rectangles, blocks and dots
--- script
sub ink { local($x1, $y1, $x2, $y2) = @_; local($n) = 0;
    for ($y = $y1; $y <= $y2; $y++) { for ($x = $x1; $x <= $x2; $x++) { $n += &pal'GetDot($x, $y); } }
    $n;
}
&pal'SetLineType($pal'DashedLine);
&pal'Line(0, 0, 15, 0);
&pal'SetLineType($pal'SolidLine);
&pal'Line(0, 1, 15, 1);
print &ink(0, 0, 15, 0), " ", &ink(0, 1, 15, 1), "\n";
&pal'Rectangle(20, 0, 29, 9, $pal'OutlineFill);
&pal'Rectangle(40, 0, 49, 9, $pal'SolidFill);
print &ink(20, 0, 29, 9), " ", &ink(40, 0, 49, 9), "\n";
&pal'RevBlock(40, 0, 44, 9);
&pal'ClrBlock(45, 0, 45, 9, 0);
print &ink(40, 0, 49, 9), "\n";
&pal'SetColor($pal'White);
&pal'PlotDot(46, 0);
&pal'SetColor($pal'Black);
&pal'SetRule($pal'XorRule);
&pal'PlotDot(47, 0);
&pal'PlotDot(60, 0);
print &pal'GetDot(46, 0), &pal'GetDot(47, 0), &pal'GetDot(60, 0), &pal'GetDot(640, 0), "\n";
--- stdout
8 16
36 100
40
001-1

=== scrolling moves a rectangle and fills the strip
--- script
&pal'PlotDot(10, 10);
&pal'Scroll(0, 0, 19, 19, $pal'ScrollLeft, 3, 0);
print &pal'GetDot(7, 10), &pal'GetDot(10, 10), "\n";
&pal'Scroll(0, 0, 19, 19, $pal'ScrollDown, 5, 1);
print &pal'GetDot(7, 15), &pal'GetDot(0, 0), &pal'GetDot(0, 5), "\n";
--- stdout
10
110

=== text in the three fonts
--- script
for $f ($pal'SmallFont, $pal'MediumFont, $pal'LargeFont) {
    print &pal'FontHeight($f), " ", &pal'TextExt($f, "wick"), "\n";
}
&pal'SelectFont($pal'LargeFont);
&pal'WriteText(0, 0, "I");
&pal'TextOut(0, 20, $pal'ForceRule, $pal'SmallFont, "I");
$big = 0; $small = 0;
for $y (0 .. 11) { for $x (0 .. 15) { $big += &pal'GetDot($x, $y); } }
for $y (20 .. 27) { for $x (0 .. 7) { $small += &pal'GetDot($x, $y); } }
print $big > $small ? "larger\n" : "not larger\n";
print &pal'LoadFont("no-such.psf"), "\n";
--- stdout
8 32
11 40
12 64
larger
0

=== the model and the free-memory figures
--- script
print &pal'WhichHp(), " ", &pal'PalInit(), " ", &pal'PalDeInit(), "\n";
$heap = &heapfree();
$stack = &stkfree();
print $heap > 100000 ? "heap\n" : "no heap: $heap\n";
print $stack > 10000 && $stack < 2147483648 ? "stack\n" : "no stack: $stack\n";
sub deeper { local($n) = @_; $n ? &deeper($n - 1) : &stkfree(); }
print &deeper(50) < $stack ? "less deeper down\n" : "not less\n";
--- stdout
200 1 1
heap
stack
less deeper down
