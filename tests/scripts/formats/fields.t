# Picture fields: left, right, centred, numeric, multi-line and one-character fields, the
# padding rules at the end of a line, tabs and newlines in values, and literal text.

=== left fields cut, pad, and stay unpadded at the end of a line
--- script
format STDOUT =
[@<<<] [@<<<] @<<<
$long, $short, $short
@<<<|
$short
.
$long = "abcdefg"; $short = "ab";
write;
--- stdout
[abcd] [ab  ] ab
ab  |

=== right and centred fields put the extra space first
--- script
format STDOUT =
[@>>>>] [@||||] [@|||] [@>>] [@|||]
$n,     $ab,    $ab,   $long, $one
.
$n = 12; $ab = "ab"; $long = "abcdef"; $one = "x";
write;
--- stdout
[   12] [  ab ] [ ab ] [abc] [  x ]

=== numeric fields with and without decimals
--- script
format STDOUT =
[@##.##] [@##.##] [@###] [@.##] [@##] [@##.##] [@#.#]
$pi,     $wide,   $pi,   $pi,   $neg, $text,   $round
.
$pi = 3.14159; $wide = 12345.678; $neg = -7.6; $text = "2.5abc"; $round = 0.25;
write;
--- stdout
[  3.14] [12345.] [   3] [3.14] [ -8] [  2.50] [ 0.2]

=== a number too wide for a field without decimals keeps its leftmost digits
--- script
format STDOUT =
@## @#
$big, $neg
.
$big = 123456; $neg = -123;
write;
--- stdout
123 -1

=== fields of one character and literal text around fields
--- script
format STDOUT =
(@) @x@ [@]
$a, $b, $b, $c
.
$a = "xyz"; $b = "12"; $c = "";
write;
--- stdout
(x) 1x1 [ ]

=== tabs in values print as spaces and a newline ends a plain field
--- script
format STDOUT =
[@<<<<<<<] [@<<<<<<<]
$tabbed,   $two
.
$tabbed = "a\tb"; $two = "one\ntwo";
write;
print length($tabbed), "\n";
--- stdout
[a b     ] [one     ]
3

=== @* prints every line of its value and ends it with a newline
--- script
format STDOUT =
Text: @*
$multi
@*
$ended
@*
$empty
end
.
$multi = "line one\nline two"; $ended = "just one\n"; $empty = "";
write;
print "$-\n";
--- stdout
Text: line one
line two
just one
end
99999996

=== trailing blanks of every output line are removed
--- script
format STDOUT =
@<<<<<<<    |
$a
@<<<<<<<     
$a
.
$a = "x";
write;
--- stdout
x           |
x

=== the values line may hold any expressions and lists
--- script
format STDOUT =
@<<<< @>>>> @<<<<<<<<<<<
$h{"k"}, $a[1] + 1, join("-", @a)
@<<<<<<<<<<<<<<<<<
&name("x")
.
sub name { return "called with $_[0]"; }
%h = ("k", "hv"); @a = (4, 5, 6);
write;
--- stdout
hv        6 4-5-6
called with x

=== old-style values lines separated by blanks
--- script
format STDOUT =
@<<< @<<< @<<<
$a $b 'lit'
@<<< @<<<
$a"q"
.
$a = "A"; $b = "B";
write;
--- stdout
A    B    lit
A    q

=== values are taken at each write and the format compiles once
--- script
format STDOUT =
@<< @>>
$i, $i * $i
.
for $i (1 .. 3) { write; }
--- stdout
1     1
2     4
3     9

=== a format named after a package handle and one declared with no name
--- script
format =
plain @<<
$x
.
$x = "ok";
write;
write(STDOUT);
--- stdout
plain ok
plain ok
