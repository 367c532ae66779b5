# Whether the scalar variable after print or printf names a handle: a variable followed by
# an operator or a comma is the first value of the list; one followed by a term is the handle.
# Catches a value printed to a handle, or a handle printed as a value.

=== a variable followed by an operator or comma is printed
# A post-increment, a post-decrement, an operator or a comma after $name makes it a value.
--- script
$i = 1; $j = 5; $s = "x";
print $i++, "\n";
print $i, "\n";
print $j--, " ", $j, "\n";
printf $i++ . "%s\n", "!";
print $s x 3, "\n";
print $i ? "yes\n" : "no\n";
print $i - 1, "\n";
print $s . "y\n";
print $i
  , "\n";
--- stdout
1
2
5 4
2!
xxx
yes
2
xy
3

=== a variable followed by a term is the handle
# A string, an array, a sign written against its number, a scalar and a prefix increment
# or decrement after the handle variable are the values printed to that handle.
--- script
$fh = "STDOUT"; $n = 3; @list = ("a", "b");
print $fh "x\n";
print $fh @list;
print $fh "\n";
print $fh -1, "\n";
print $fh $n, "\n";
printf $fh "%s-%s\n", @list;
print $fh +2, "\n";
print $fh ++$n, " ", $n, "\n";
print $fh --$n, "\n";
--- stdout
x
ab
-1
3
a-b
2
4 4
3
