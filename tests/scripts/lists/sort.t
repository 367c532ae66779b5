# sort: the byte comparison, a named subroutine, a $name holding a name, a block; $a and
# $b of the comparison's package; the 16-bit comparison result; never-assigned slots; a
# return, next, last or die inside a comparison; and the messages.

=== the default comparison orders bytes, shorter texts first
--- script
@s = ("b", "ab", "a", "\xe9", "B", "", "a\0", 10, 9);
foreach $x (sort @s) { print "[", unpack("H*", $x), "]"; }
print "\n";
--- stdout
[][3130][39][42][61][6100][6162][62][e9]

=== a block, a subroutine and a variable naming one
--- script
@a = (3, 10, 2, 33, 1);
sub numerically { $a <=> $b; }
sub backwards { $b <=> $a; }
$how = "backwards";
print join(",", sort { $a <=> $b } @a), " ", join(",", sort numerically @a), " ",
      join(",", sort $how @a), " ", join(",", sort { $b cmp $a } @a), " ", join(",", sort @a), "\n";
print join(",", sort { $h{$a} <=> $h{$b} || $a cmp $b } ("x", "y", "z", "w")), "\n";
--- stdout
1,2,3,10,33 1,2,3,10,33 33,10,3,2,1 33,3,2,10,1 1,10,2,3,33
w,x,y,z

=== a variable holding a glob value names its routine
--- script
sub back { $b <=> $a; }
$g = *back;
@x = sort $g (1, 3, 2);
$n = "main'back";
@y = sort $n (1, 3, 2);
print "@x|@y\n";
--- stdout
3 2 1|3 2 1

=== the comparison reads $a and $b of its own package
--- script
package other;
sub by_length { length($a) <=> length($b) || $a cmp $b; }
package main;
@w = sort other'by_length ("ccc", "a", "bb", "aa");
print "@w\n";
package third;
@w = sort { $b cmp $a } ("p", "r", "q");
print "@w $a|$b\n";
--- stdout
a aa bb ccc
r q p |

=== $a and $b are aliases of the elements and are put back afterwards
--- script
$a = "outer a"; $b = "outer b";
@v = (2, 1);
@s = sort { $a <=> $b } @v;
print "@s|$a|$b\n";
@n = ("x", "y", "z");
@t = sort { $a =~ tr/a-z/A-Z/; $b =~ tr/a-z/A-Z/; $a cmp $b } @n;
print "@n|@t\n";
--- stdout
1 2|outer a|outer b
X Y Z|X Y Z

=== only the low 16 bits of the truncated result count
--- script
sub huge { 65536; }
sub tiny { 0.9; }
sub wrapped { ($a <=> $b) * 65537; }
print join(",", sort huge (3, 1, 2)), " ", join(",", sort tiny (3, 1, 2)), " ", join(",", sort wrapped (3, 1, 2)), "\n";
--- stdout
3,1,2 3,1,2 1,2,3

=== never-assigned slots drop out; one element and scalar context
--- script
$g[0] = "z"; $g[3] = "a"; $g[5] = "m";
@s = sort @g;
print scalar(@s), " @s\n";
@one = sort ("only");
print "@one\n";
$r = sort ("b", "a");
print defined($r) ? "defined" : "undefined", "\n";
@empty = ();
@e = sort @empty;
print scalar(@e), "\n";
--- stdout
3 a m z
only
undefined
0

=== a return ends one comparison with its value
--- script
sub by_number { return $a <=> $b; }
sub by_length { return length($a) <=> length($b) if length($a) != length($b); $a cmp $b; }
sub nested { do { return $b <=> $a; }; }
print join(",", sort by_number (10, 9, 100)), " ", join(",", sort by_length ("ccc", "b", "aa", "a")), " ",
      join(",", sort nested (1, 3, 2)), "\n";
print join(",", sort { return $b <=> $a; } (1, 3, 2)), "\n";
sub in_list { local(@x) = sort { return $a <=> $b; } @_; @x; }
@r = &in_list(3, 1, 2);
print "@r\n";
--- stdout
9,10,100 a,b,aa,ccc 3,2,1
3,2,1
1 2 3

=== next, last and die leave the sort and leave the stacks whole
--- script
for $i (1 .. 3) {
    @q = sort { next if $i == 2; $a <=> $b } (3, 1, 2);
    print "i=$i @q\n";
}
OUTER: for $i (1 .. 2) { @q = sort { last OUTER; } (3, 1); print "never\n"; }
print "after last\n";
eval { @q = sort { die "inside\n"; } (2, 1); };
print "caught $@";
sub cmp_die { die "from sub\n"; }
eval { @q = sort cmp_die (2, 1); };
print "caught $@";
@q = sort { $a <=> $b } (10, 9, 8);
print "@q $a|$b\n";
--- stdout
i=1 1 2 3
i=3 1 2 3
after last
caught inside
caught from sub
8 9 10 |

=== a sort inside a comparison
--- script
@n = sort { (sort { $b <=> $a } ($a, $b))[0] == $a ? -1 : 1 } (5, 9, 1, 7);
print "@n\n";
sub inner { local(@t) = sort { $a <=> $b } ($a, $b); $t[0] == $a ? -1 : 1; }
@n = sort inner (5, 9, 1, 7);
print "@n\n";
--- stdout
9 7 5 1
1 5 7 9

=== results of calls and of other list operators
--- script
sub list { return (3, 1, 2); }
print join(",", sort &list()), " ", join(",", sort { $a <=> $b } grep($_ % 2, 1 .. 9)), " ",
      join(",", reverse sort (1, 3, 2)), "\n";
%h = ("b", 2, "a", 1, "c", 3);
print join(",", sort keys %h), " ", join(",", sort { $h{$a} <=> $h{$b} } keys %h), "\n";
@w = sort split(/ /, "the quick brown fox");
print "@w\n";
--- stdout
1,2,3 1,3,5,7,9 3,2,1
a,b,c a,b,c
brown fox quick the

=== a routine that does not exist
--- script
$q = "nosuch";
eval { @q = sort $q (1, 2); }; print $@;
eval { @q = sort nosub (1, 2); }; print $@;
@q = sort missing (1, 2);
--- stdout
Undefined subroutine "nosuch" in sort at script.wk line 2.
Undefined subroutine "nosub" in sort at script.wk line 3.
--- stderr
Undefined subroutine "missing" in sort at script.wk line 4.
--- status
255

=== sort followed by a semicolon is a reserved word
--- script
@x = sort;
--- stderr
sort is now a reserved word at script.wk line 1.
--- status
255

=== a large sort with a comparison routine
--- script
srand(7);
for ($i = 0; $i < 20000; $i++) { push(@n, int(rand(100000))); }
@s = sort { $a <=> $b } @n;
@t = sort by (@n);
sub by { $a <=> $b; }
$ok = 1;
for ($i = 1; $i < @s; $i++) { $ok = 0 if $s[$i - 1] > $s[$i] || $s[$i] != $t[$i]; }
print scalar(@s), " $ok\n";
--- stdout
20000 1

=== texts that share eight bytes or more are ordered by every byte
# Zero bytes and bytes above 127 around the eighth place, forward and reversed.
--- script
@s = ("abcdefghij", "abcdefgh", "abcdefghi", "abcdefgh\0", "abcdefg", "abcdefgh\xff",
      "abcdefgha", "abcdefghij\0", "abcdefgg\xff\xff", "\x80", "\x7f", "abcdefgh\0\0");
foreach $x (sort @s) { print "[", unpack("H*", $x), "]"; }
print "\n";
foreach $x (sort { $b cmp $a } @s) { print "[", unpack("H*", $x), "]"; }
print "\n";
--- stdout
[61626364656667][6162636465666767ffff][6162636465666768][616263646566676800][61626364656667680000][616263646566676861][616263646566676869][6162636465666768696a][6162636465666768696a00][6162636465666768ff][7f][80]
[80][7f][6162636465666768ff][6162636465666768696a00][6162636465666768696a][616263646566676869][616263646566676861][61626364656667680000][616263646566676800][6162636465666768][6162636465666767ffff][61626364656667]
