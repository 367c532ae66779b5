# reverse, splice, grep, push and unshift of lists, join, slices, list repetition and
# ranges: results in both contexts, the edge cases of offsets, lengths and $[.

=== reverse in list and scalar context
--- script
@r = reverse(1, 2, 3);
print "@r|", scalar(reverse("ab", "cd")), "|", scalar(reverse("hello")), "|";
@empty = ();
@e = reverse(@empty);
$s = reverse(@empty);
print scalar(@e), "[$s]|";
$n = reverse(120); print $n + 1, "|";
@a = ("x", "y"); @b = reverse(@a, "z"); print "@b\n";
--- stdout
3 2 1|dc|olleh|0[]|22|z y x

=== splice removes, inserts and replaces
--- script
@b = (1 .. 5); @r = splice(@b, 1, 2); print "@r|@b\n";
@b = (1 .. 5); @r = splice(@b, -2); print "@r|@b\n";
@b = (1 .. 5); @r = splice(@b, 1, 0, "x"); print "@r|@b\n";
@b = (1 .. 5); @r = splice(@b, ()); print "@r|@b|", scalar(@b), "\n";
@b = (1 .. 5); @r = splice(@b, 1, 2, "p", "q", "r"); print "@r|@b\n";
@b = (1 .. 5); @r = splice(@b, 3, 1, "p", "q", "r"); print "@r|@b\n";
@b = (1 .. 5); @r = splice(@b, 0, 4, "z"); print "@r|@b\n";
@b = (1 .. 5); @r = splice(@b, 10, 2, "y", "z"); print "@r|@b\n";
@b = (1 .. 5); @r = splice(@b, 3, 10); print "@r|@b\n";
@b = (1 .. 5); @r = splice(@b, -9, 6); print "@r|@b\n";
@b = (1 .. 5); @r = splice(@b, 2, -1, "n"); print "@r|@b\n";
@b = (1 .. 5); @r = splice(@b, 0, 1, @b); print "@r|@b\n";
@none = (); @r = splice(@none, 0, 0, "a", "b"); print "@r|@none\n";
--- stdout
2 3|1 4 5
4 5|1 2 3
|1 x 2 3 4 5
1 2 3 4 5||0
2 3|1 p q r 4 5
4|1 2 3 p q r 5
1 2 3 4|z 5
|1 2 3 4 5 y z
4 5|1 2 3
1 2|3 4 5
|1 2 n 3 4 5
1|1 2 3 4 5 2 3 4 5
|a b

=== splice in scalar context and with $[
--- script
@b = (1 .. 5); $r = splice(@b, 1, 2); print "$r|@b\n";
@b = (1 .. 5); $r = splice(@b, 1, 0); print defined($r) ? "defined" : "undefined", "|@b\n";
$[ = 1;
@b = (1 .. 5); @r = splice(@b, 1, 1); print "@r|@b|";
@r = splice(@b, -1, 1); print "@r|@b|";
@r = splice(@b, 2, 1, "x"); print "@r|@b\n";
--- stdout
3|1 4 5
undefined|1 2 3 4 5
1|2 3 4 5|5|2 3 4|3|2 x 4

=== splice from both ends keeps the array whole over many steps
--- script
@q = (1 .. 10);
for ($i = 0; $i < 1000; $i++) {
    splice(@q, 0, 1);
    splice(@q, scalar(@q), 0, $i);
    splice(@q, 1, 0, "m") if $i % 7 == 0;
    splice(@q, -2, 1) if $i % 7 == 3;
}
print scalar(@q), " $q[0] $q[1] $q[-1]\n";
@q = (); for ($i = 0; $i < 100; $i++) { splice(@q, 0, 0, $i); } print "$q[0] $q[99] ", scalar(@q), "\n";
--- stdout
10 988 990 999
99 0 100

=== grep keeps the values the expression is true for
--- script
@l = ("apple", "bob", "cat", "dog");
@k = grep(/o/, @l); $n = grep(/a/, @l);
print "@k|$n|", scalar(grep($_ eq "x", @l)), "\n";
$_ = "keep";
grep($_ .= "!", @l);
print "@l|$_\n";
@e = grep(1, ()); @c = grep(length($_) > 3, @l);
print scalar(@e), " @c\n";
@nums = grep($_ % 3 == 0, 1 .. 12); print "@nums\n";
@x = (1, 2, 3); @y = grep($_ > 1, @x); print "@y\n";
--- stdout
bob dog|2|0
apple! bob! cat! dog!|keep
0 apple! bob! cat! dog!
3 6 9 12
2 3

=== grep sees never-assigned slots as undefined and restores $_ after die
--- script
$g[2] = "z";
@d = grep(!defined($_), @g);
print scalar(@d), "\n";
$_ = "before";
eval { @r = grep(die("stop\n"), (1, 2)); };
print "$@$_\n";
--- stdout
2
stop
before

=== push and unshift take lists
--- script
@a = (1, 2, 3); $r = push(@a, 4, 5); print "@a|$r|";
$r = push(@a, ()); print defined($r) ? "defined" : "undefined", "|";
$n = unshift(@a, -1, 0); print "@a|$n\n";
@b = ("x"); push(@b, @a[0, 1], ("y") x 2); unshift(@b, ()); print "@b\n";
--- stdout
1 2 3 4 5|5|undefined|-1 0 1 2 3 4 5|7
x -1 0 y y

=== join, slices and list repetition
--- script
@a = ("a", "b", "c");
print join("-", @a), "|", join("", ()), "|", join(", ", "one"), "|", join("", (1, 2) x 3), "\n";
@s = @a[2, 0]; $x = @a[1, 0]; $y = (7, 8, 9)[1];
%h = ("k", 1, "l", 2); @v = @h{"l", "k"};
print "@s|$x|$y|@v|", join(",", (1, 2) x 0), join(",", (1, 2) x -1), "|", scalar(@e = (4, 5, 6)[5, 9]), "\n";
--- stdout
a-b-c||one|121212
c a|a|8|2 1||2

=== numeric and string ranges
--- script
print join(",", 1 .. 3), "|", join(",", 3 .. 1), "|", join(",", "09" .. "11"), "|",
      join(",", "a" .. "e"), "|", join(",", "aa" .. "ad"), "|", join(",", "x" .. ""), "|",
      join(",", "aa" .. "b"), "\n";
$lo = "09"; $hi = "12"; @r = ($lo .. $hi); print "@r\n";
$lo = "b"; $hi = "a"; @r = ($lo .. $hi); print scalar(@r), " $r[0] $r[-1]\n";
--- stdout
1,2,3||09,10,11|a,b,c,d,e|aa,ab,ac,ad||
09 10 11 12
25 b z

=== list slice subscripts are 32-bit positions
# 65537 is no alias of 1 and 65536 none of 0: both lie past the end.
--- script
@l = (7, 8, 9)[65537, 1, 65536, -1, 2];
print scalar(@l), " [", join("|", @l), "]\n";
@a = (7, 8, 9);
@s = @a[65536, 0];
print defined($s[0]) ? "defined" : "undefined", " $s[1]\n";
--- stdout
5 [|8|||9]
undefined 7

=== a hash slice of %ENV assigned as a list reaches the environment
--- script
@ENV{"WICK_SLICE_A", "WICK_SLICE_B"} = ("one", "two");
print `printenv WICK_SLICE_A WICK_SLICE_B`;
--- stdout
one
two

=== slices count subscripts from $[
--- script
$[ = 1;
@a = (7, 8, 9);
@s = @a[1, 3];
@t = (7, 8, 9)[1, 2];
print "@s|@t\n";
--- stdout
7 9|7 8
