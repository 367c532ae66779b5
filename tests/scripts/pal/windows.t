# Windows and meters put back what they covered; handles are checked for their kind and
# for being alive.

=== a window opened and closed with the screen restored
--- script
&pal'PalInit();
&pal'Line(0, 0, 639, 199);
&pal'Rectangle(100, 20, 400, 150, $pal'SolidFill);
&pal'WriteText(120, 30, "under the window");
$before = &pal'GetImage(0, 0, 639, 199);
&pal'SaveImage($before, "before.pcx");
$w = &pal'OpenWin($pal'WSBorder | $pal'WSShadow | $pal'WSSaveBG, 50, 30, 300, 120, "Title");
print length($w), "\n";
&pal'SelectFont($pal'MediumFont);
print &pal'WinText($w, 4, 4, "inside"), "\n";
print &pal'GetDot(50, 30), &pal'GetDot(60, 60), "\n";   # the border, the white inside
$during = &pal'GetImage(0, 0, 639, 199);
&pal'SaveImage($during, "during.pcx");
print &pal'CloseWin($w), "\n";
$after = &pal'GetImage(0, 0, 639, 199);
&pal'SaveImage($after, "after.pcx");
sub slurp { local($f) = @_; local($t, $b) = ('', ''); open(F, $f); while (read(F, $b, 4096)) { $t .= $b; } close(F); $t; }
print length(&slurp("before.pcx")) > 1000 ? "saved\n" : "not saved\n";
print &slurp("before.pcx") eq &slurp("after.pcx") ? "restored\n" : "not restored\n";
print &slurp("before.pcx") eq &slurp("during.pcx") ? "never shown\n" : "shown\n";
--- stdout
4
1
10
1
saved
restored
shown

=== a window without WSSaveBG leaves its picture behind
--- script
$w = &pal'OpenWin($pal'WSBorder, 10, 10, 100, 50, "");
&pal'CloseWin($w);
print &pal'GetDot(10, 10), &pal'GetDot(100, 50), "\n";
--- stdout
11

=== meters
--- script
$m = &pal'OpenMeter($pal'ProgMeter, 100, 50, 200, 0, 10, "Copying");
print length($m), "\n";
for $i (0 .. 10) { &pal'UpdateMeter($m, $i); }
print &pal'CloseMeter($m), "\n";
$m = &pal'OpenMeter($pal'LevelMeter, 100, 50, 200, 0, 10);
print &pal'CloseMeter($m), " ", &pal'GetDot(100, 50), "\n";
--- stdout
4
1
1 0

=== handles of the wrong kind or no longer alive stop the script
--- script
$w = &pal'OpenWin(1, 10, 10, 100, 50, "");
$m = &pal'OpenMeter(1, 10, 60, 100, 0, 10);
$i = &pal'GetImage(0, 0, 9, 9);
eval { &pal'UpdateMeter($w, 1); }; print $@;
eval { &pal'PutImage($m, 0, 0, 0); }; print $@;
eval { &pal'WinText($i, 0, 0, "x"); }; print $@;
eval { &pal'CloseWin("abc"); }; print $@;
eval { &pal'CloseWin(0); }; print $@;
eval { &pal'FreeImage($i . "x"); }; print $@ eq '' ? "longer is fine\n" : $@;
eval { &pal'FreeImage($i); }; print $@;
print &pal'CloseWin($w), "\n";
eval { &pal'CloseWin($w); }; print $@;
eval { &pal'WinText($w, 0, 0, "x"); }; print $@;
$w2 = &pal'OpenWin(1, 10, 10, 100, 50, "");   # takes the freed entry: the old handle stays dead
eval { &pal'CloseWin($w); }; print $@;
print $w eq $w2 ? "same\n" : "different\n";
print &pal'CloseWin($w2), &pal'CloseMeter($m), "\n";
--- stdout
Invalid PAL meter handle at script.wk line 4.
Invalid PAL image handle at script.wk line 5.
Invalid PAL window handle at script.wk line 6.
Invalid PAL window handle at script.wk line 7.
Invalid PAL window handle at script.wk line 8.
longer is fine
Invalid PAL image handle at script.wk line 10.
1
Invalid PAL window handle at script.wk line 12.
Invalid PAL window handle at script.wk line 13.
Invalid PAL window handle at script.wk line 15.
different
11
