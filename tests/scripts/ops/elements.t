# Array and hash elements, negative subscripts and $[, whole arrays and hashes in scalar
# context, lists in scalar context and through the conditional, slices, delete, push,
# pop, shift, unshift and wantarray.
# Catches a subscript counted from the wrong base and a context not passed on.

=== array elements and the last index
--- script
@a = (10, 20, 30);
print $a[0], " ", $a[-1], " ", $a[-3], " [", $a[-4], "] [", $a[7], "] ", $#a, "\n";
$n = @a;
print $n, "\n";
$#a = 0;
print $#a, " ", $a[0], "\n";
$a[4] = "e";
print $#a, " ", $a[4], "\n";
--- stdout
10 30 10 [] [] 2
3
0 10
4 e

=== subscripts count from the array base and then from the end
--- script
$[ = 1;
@a = (1, 2, 3);
print $a[1], " ", $a[3], " ", $a[0], " ", $a[-1], " ", $#a, "\n";
--- stdout
1 3 3 2 3

=== assigning the last index counts from the array base in 32-bit arithmetic
# An extreme base makes the difference wrap as 32-bit numbers do, never an overflow.
--- script
$[ = 1; @a = (1, 2, 3); $#a = 1; print scalar(@a), "\n";
$[ = 2147483648; $#b = 65536; print scalar(@b), "\n";
$[ = -2147483648; $#c = -2147483648; print scalar(@c), "\n";
--- stdout
1
0
1

=== assigning to an element before the start
--- script
@a = (1);
$a[-3] = 5;
--- stderr
Assignment to non-creatable value, subscript -3 at script.wk line 2.
--- status
255

=== hash elements, delete and the hash in scalar context
--- script
%h = ("a", 1, "b", 2);
print $h{"a"}, $h{"b"}, "[", $h{"c"}, "]\n";
$d = delete $h{"a"};
print $d, " [", $h{"a"}, "] [", delete $h{"zz"}, "]\n";
%e = ();
$s = %e;
$t = %h;
print $s, " ", $t, "\n";
--- stdout
12[]
1 [] []
0 1/8

=== slices of arrays, hashes and lists
--- script
@a = ("a", "b", "c", "d", "e");
print join(",", @a[1, 3]), " ", join(",", @a[-1, 0]), "\n";
$last = @a[1, 0];
@h{"x", "y"} = (1, 2);
print $last, " ", $h{"x"}, $h{"y"}, "\n";
$x = (1, 2, 3)[1];
$y = (1, 2, 3)[5];
$z = (1, 2, 3)[-1];
print $x, " ", defined($y) ? "def" : "undef", " ", defined($z) ? "def" : "undef", "\n";
--- stdout
b,d e,a
a 12
2 undef undef

=== push, pop, shift and unshift
--- script
@q = (2);
push(@q, 3, 4);
unshift(@q, 0, 1);
print join(",", @q), "\n";
$p = pop(@q);
$s = shift(@q);
print $p, " ", $s, " ", join(",", @q), "\n";
$c = unshift(@q, 7);
$v = push(@q, 9);
print $c, " ", $v, " ", join(",", @q), "\n";
@e = ();
$none = pop(@e);
print defined($none) ? "def" : "undef", "\n";
--- stdout
0,1,2,3,4
4 0 1,2,3
4 9 7,1,2,3,9
undef

=== wantarray tells the calling context
--- script
sub w { return wantarray ? "list" : "scalar"; }
@l = &w;
$s = &w;
print $l[0], " ", $s, " ", wantarray ? "yes" : "no", "\n";
--- stdout
list scalar no

=== a list in scalar context is its last value, the conditional passes the context on
--- script
$s = (4, 5, 6);
$t = 1;
@l = $t ? (1, 2, 3) : (4, 5);
@m = !$t ? (1, 2, 3) : (4, 5);
$v = $t ? (1, 2, 3) : (4, 5);
print "$s|@l|@m|$v\n";
--- stdout
6|1 2 3|4 5|3
