# pack and unpack: every template letter both ways, counts and *, the little-endian 16-bit
# sizes, checksums of every width, uuencoding, positions, scalar context and the messages.
# hx() shows packed bytes in hexadecimal.

=== strings pad with NUL or space and are cut to the count
--- script
sub hx { local($r) = ""; foreach $c (unpack("C*", $_[0])) { $r .= sprintf("%02x", $c); } $r; }
print &hx(pack("A3", "ab")), " ", &hx(pack("a3", "ab")), " ", pack("A1", "abc"), " ", &hx(pack("a*", "xyz")), " ", &hx(pack("a0", "xyz")), "\n";
@v = unpack("A5 a3 A*", "ab \0\tc\0 x  \0");
print "[", join("][", $v[0], &hx($v[1]), $v[2]), "]\n";
--- stdout
616220 616200 a 78797a 
[ab][630020][x]

=== integers in both byte orders, truncated and wrapped to their width
--- script
sub hx { local($r) = ""; foreach $c (unpack("C*", $_[0])) { $r .= sprintf("%02x", $c); } $r; }
print &hx(pack("n", 258)), " ", &hx(pack("v", 258)), " ", &hx(pack("N", 1)), " ", &hx(pack("V", 1)), "\n";
print &hx(pack("s S i I", -2, 65535, 70000, -1)), " ", &hx(pack("l L", -1, 4294967296)), "\n";
print &hx(pack("c C c", 300, -1, 2.9)), " ", &hx(pack("n", 1e10)), " ", &hx(pack("N", -2.5)), "\n";
--- stdout
0102 0201 00000001 01000000
feffffff7011ffff ffffffff00000000
2cff02 e400 fffffffe

=== counts take that many items and * takes the rest
--- script
sub hx { local($r) = ""; foreach $c (unpack("C*", $_[0])) { $r .= sprintf("%02x", $c); } $r; }
print &hx(pack("C3", 1)), " ", &hx(pack("C*", 1, 2, 3)), " ", &hx(pack("n2 C*", 1, 2, 3, 4)), " ", &hx(pack("C", 1, 2, 3)), "\n";
print join(",", unpack("C2 n*", "\x01\x02\x00\x03\x00\x04\x05")), "\n";
print &hx(pack("CZqC", 5, 6)), "\n";
--- stdout
010000 010203 000100020304 01
1,2,3,4
0506

=== bit and hexadecimal strings
--- script
sub hx { local($r) = ""; foreach $c (unpack("C*", $_[0])) { $r .= sprintf("%02x", $c); } $r; }
print &hx(pack("b8 B8 b* B3", "10110000", "10110000", "1111", "1")), "\n";
print &hx(pack("h4 H4 H* h3 H2", "1fa0", "1fa0", "abc", "a", "AF")), "\n";
print join(" ", unpack("b8 B8 b3 B*", "\x0d\xb0\x05\x81\x03")), "\n";
print unpack("H*", "\x1f\xa0"), " ", unpack("h*", "\x1f\xa0"), " ", unpack("H3", "\x1f\xa0"), " ", unpack("h9", "\x1f"), "\n";
--- stdout
0db00f80
f10a1fa0abc00a00af
10110000 10110000 101 1000000100000011
1fa0 f10a 1fa f1

=== floats and doubles
--- script
print join(",", unpack("f d F D", pack("f d F D", 1.5, 3.25, -0.125, 1e300))), "\n";
print length(pack("f2 d", 1, 2, 3)), " ", join(",", unpack("f", pack("f", 1e300))), "\n";
--- stdout
1.5,3.25,-0.125,1.0000000000000000525e+300
16 inf

=== p packs the null address and unpacks empty strings
--- script
$x = pack("p2", "text", "more");
print length($x), " ", unpack("%32C*", $x), "\n";
@v = unpack("p*", "abcdefghij");
print scalar(@v), " [", join("|", @v), "]\n";
--- stdout
8 0
2 [|]

=== x, X and @ move within the string
--- script
sub hx { local($r) = ""; foreach $c (unpack("C*", $_[0])) { $r .= sprintf("%02x", $c); } $r; }
print &hx(pack("a2 x3 a1 X2 a1 @8 a1 @2", "ab", "c", "d", "e")), " ", &hx(pack("x* C", 7)), "\n";
print join(",", unpack("x2 a1 X3 a1 @4 a1 @0 a2 x4", "abcdef")), "\n";
print join(",", unpack("@* a", "abc")), "|", join(",", unpack("a3 X* a", "abc")), "\n";
--- stdout
6162 07
c,a,e,ab
|abc,a

=== checksums add up the next letter modulo 2 to the width
--- script
print unpack("%32C*", "abc"), " ", unpack("%8C*", "\xff\xff"), " ", unpack("%C*", "\xff" x 300), " ", unpack("%1C*", "\x01\x02\x03"), "\n";
print unpack("%32c*", pack("c*", -1, -2)), " ", unpack("%16c*", pack("c*", -1, -2)), " ", unpack("%40c*", pack("c*", -1, -2)), "\n";
print unpack("%32l*", pack("l*", -1, -2)), " ", unpack("%33l*", pack("l*", -1, -2)), " ", unpack("%64N*", pack("N*", 4294967295, 4294967295)), "\n";
print unpack("%32d*", pack("d*", 1.5, 2.25)), " ", unpack("%3d*", pack("d*", 7.5)), " ", unpack("%4n*", pack("n*", 17, 1)), " ", unpack("%32s*", pack("s*", -1)), "\n";
print unpack("%32a*", "ab"), " ", unpack("%32A2", "  "), " ", unpack("%16d", pack("d", -1e300)), "\n";
@v = unpack("%32C2 C %b8", "\x01\x02\x03\x05");
print join(",", @v), "\n";
--- stdout
294 254 10964 0
4294967293 65533 4294967293
4294967293 8589934589 8589934590
3.75 7.5 2 4294967295
195 64 0
3,3,10100000,0

=== uuencoding both ways
--- script
$u = pack("u", "abc");
print $u, unpack("u", $u), "\n";
$long = "The quick brown fox jumps over the lazy dog, again and again and again.";
$u = pack("u", $long);
print $u;
print unpack("u", $u) eq $long ? "same\n" : "differs\n";
print pack("u3", "abcdefgh"), pack("u2", "abc"), pack("u99", "x" x 64);
print unpack("u", "#86)C\r\n#86)C\n"), " ", length(unpack("u", "M")), " [", unpack("u", "a#86)C"), "]\n";
$bin = pack("C*", 0 .. 255);
print unpack("u", pack("u", $bin)) eq $bin ? "binary same\n" : "binary differs\n";
--- stdout
#86)C
abc
M5&AE('%U:6-K(&)R;W=N(&9O>"!J=6UP<R!O=F5R('1H92!L87IY(&1O9RP@
:86=A:6X@86YD(&%G86EN(&%N9"!A9V%I;BX`
same
#86)C
#9&5F
"9V@`
#86)C
_>'AX>'AX>'AX>'AX>'AX>'AX>'AX>'AX>'AX>'AX>'AX>'AX>'AX>'AX>'AX>'AX>'AX>'AX>'AX>'AX>'AX
!>```
abcabc 45 []
binary same

=== scalar context takes the first item only
--- script
$n = unpack("n2", pack("n2", 7, 8));
$s = unpack("x2 a2 a1", "abcd");
$c = unpack("%32C*", "ab");
$b = unpack("b4", "\x0f");
$z = unpack("n", "");
print "$n $s $c $b ", defined($z) ? "defined" : "undefined", "\n";
--- stdout
7 cd 195 1111 undefined

=== short data only shortens the results
--- script
@e = unpack("n3 C l a5 b*", "\x01\x02\x03");
print scalar(@e), " [", join("][", @e), "]\n";
@e = unpack("a3 H*", "");
print scalar(@e), "\n";
--- stdout
4 [258][3][][]
2

=== every letter packs and unpacks to the same values
--- script
@cases = (
    "a5", "hello", "A5", "hi", "a*", "a\0b", "b12", "101100111000", "B12", "101100111000",
    "h6", "0f1e2d", "H6", "0f1e2d", "c4", "-128 -1 0 127", "C4", "0 1 128 255",
    "s4", "-32768 -1 0 32767", "S4", "0 1 32768 65535", "i3", "-32768 0 32767",
    "I3", "0 40000 65535", "v3", "0 258 65535", "n3", "0 258 65535",
    "l3", "-2147483648 0 2147483647", "L3", "0 1 4294967295", "V2", "0 4294967295",
    "N2", "258 4294967295", "f3", "0.5 -1.25 1024", "F2", "3 -0.75", "d3", "0.5 -1024.25 3.5",
    "D2", "1048576.125 42", "u", "uuencoded text of some length that needs two lines of output..");
while (($t, $v) = splice(@cases, 0, 2)) {
    @values = $t =~ /^[aAbBhHu]/ ? ($v) : split(/ /, $v);
    $packed = pack($t, @values);
    $back = join(" ", unpack($t, $packed));
    print $back eq join(" ", @values) ? "ok" : "MISMATCH [$back]", " $t ", length($packed), "\n";
}
--- stdout
ok a5 5
ok A5 5
ok a* 3
ok b12 2
ok B12 2
ok h6 3
ok H6 3
ok c4 4
ok C4 4
ok s4 8
ok S4 8
ok i3 6
ok I3 6
ok v3 6
ok n3 6
ok l3 12
ok L3 12
ok V2 8
ok N2 8
ok f3 12
ok F2 8
ok d3 24
ok D2 16
ok u 88

=== pack X before the start and % are fatal
--- script
eval { $x = pack("X", 1) }; print $@;
eval { $x = pack("a3 X4", "abc") }; print $@;
eval { $x = pack("a % a", 1) }; print $@;
$x = pack("X", ());
--- stdout
X outside of string at script.wk line 1.
X outside of string at script.wk line 2.
% may only be used in unpack at script.wk line 3.
--- stderr
X outside of string at script.wk line 4.
--- status
255

=== unpack outside the data is fatal
--- script
eval { @x = unpack("x5", "ab") }; print $@;
eval { @x = unpack("a X3", "ab") }; print $@;
eval { @x = unpack("@5", "ab") }; print $@;
eval { @x = unpack("a2 x*", "ab") }; print $@;
@x = unpack("x3", "ab");
--- stdout
x outside of string at script.wk line 1.
X outside of string at script.wk line 2.
@ outside of string at script.wk line 3.
x outside of string at script.wk line 4.
--- stderr
x outside of string at script.wk line 5.
--- status
255

=== a packed string past the string limit stops with the allocation message
--- script
$x = pack("a30000 a30000 a30000", "a", "b", "c");
print "not reached\n";
--- stderr
Allocation too large: 15f91
--- status
1
