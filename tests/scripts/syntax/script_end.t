# Where the script text ends: __END__ and the end-of-text bytes also close the loop that
# -n and -p put around the script.
# Catches an -n or -p loop left open, or its printing lost, at the end of the script.

=== end of script under n closes the input loop
--- args
-n {script}
--- stdin
a
b
--- script
print "got $_";
__END__
not ( wick
--- stdout
got a
got b

=== end of script under p keeps the printing continue block
--- args
-p {script}
--- stdin
a
--- script
s/a/A/;
 text after ctrl d (
--- stdout
A

=== the text after end of script is the DATA handle under n
--- args
-n {script}
--- stdin
x
--- script
print "$_", <DATA>;
__END__
data line
--- stdout
x
data line
