# ^ fields: words taken off the variable at the break characters of $:, ~ and ~~ lines,
# the ... of a field with text left over, and the variables a ^ field may take.

=== a ^ field takes whole words and leaves the rest in the variable
--- script
format STDOUT =
^<<<<<<<<<|
$text
.
$text = "The quick brown fox";
write;
print "[$text]\n";
write;
print "[$text]\n";
write;
--- stdout
The quick |
[brown fox]
brown fox |
[]
          |

=== ~~ repeats the line until the variable is empty, with no blank line after it
--- script
format STDOUT =
Text: ^<<<<<<<<<
      $text
~~    ^<<<<<<<<<
      $text
--
.
$text = "The quick brown fox jumps over the lazy dog";
write;
print "lines left $-\n";
--- stdout
Text: The quick
      brown fox
      jumps over
      the lazy
      dog
--
lines left 99999994

=== a ~ line whose fields are empty is not printed and does not count
--- script
format STDOUT =
first
~ note: @<<<<<<<
$note
~ spaces: @<<<<
$blank
last
.
$note = ""; $blank = "   ";
write;
print "lines left $-\n";
$note = "here";
write;
print "lines left $-\n";
--- stdout
first
last
lines left 99999998
first
  note: here
last
lines left 99999995

=== $: decides where a field may break
--- script
format STDOUT =
^<<<<<<<<<
$text
^<<<<<<<<<~~
$text
.
$text = "well-known hyphen-ated words";
write;
$: = " ";
$text = "well-known hyphen-ated words";
write;
$: = "";
$text = "a b c d e f g h i j k";
write;
--- stdout
well-known
hyphen-
ated words
well-known
hyphen-ate
d words
a b c d e
f g h i j
k

=== a ^ field runs on across the newlines of its variable
--- script
format STDOUT =
^<<<<<<<<<<<<<<<<<
$text
^<<<<<<<<<<<<<<<<<
$text
.
$text = "one\ntwo\nthree";
write;
print "[$text]\n";
--- stdout
one two three

[]

=== ... marks a field that had to leave text behind
--- script
# The dots take the place of the last characters that fit.
format STDOUT =
^<<<<<<<<<<<<...
$text
.
$text = "The quick brown fox jumps";
write;
print "[$text]\n";
$text = "short text";
write;
$text = "Mississippi river";
write;
print "[$text]\n";
--- stdout
The quick bro...
[fox jumps]
short text
Mississippi...
[river]

=== right and centred ^ fields
--- script
# The printed text runs to the break point, the break character included.
format STDOUT =
[^>>>>>>>>>] [^|||||||||]
$a,          $b
.
$a = "one two three"; $b = "four five six";
write;
write;
--- stdout
[  one two ] [four five ]
[     three] [    six   ]

=== a numeric ^ field prints blanks for an undefined value
--- script
format STDOUT =
[^###.#] [@###.#]
$n,      $m
.
$n = 2.25; $m = undef;
write;
undef $n;
write;
--- stdout
[   2.2] [   0.0]
[      ] [   0.0]

=== ^ fields take array and hash elements, constant subscripts included
--- script
format STDOUT =
^<<<< ^<<<< ^<<<< ^<<<<
$a[0], $a[$i], $h{"k"}, $h{$k}
.
@a = ("aaa bbb", "ccc ddd"); $i = 1; %h = ("k", "eee fff", "j", "ggg hhh"); $k = "j";
write;
print join("|", @a, $h{"k"}, $h{"j"}), "\n";
write;
--- stdout
aaa   ccc   eee   ggg
bbb|ddd|fff|hhh
bbb   ddd   fff   hhh

=== a ^ field of an element that does not exist yet creates it
--- script
format STDOUT =
[^<<<] [^<<<]
$new[3], $h{"x"}
.
write;
print scalar(@new), " ", defined($h{"x"}) ? "created" : "missing", "\n";
--- stdout
[    ] [    ]
4 created
