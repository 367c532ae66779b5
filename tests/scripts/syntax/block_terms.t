# do BLOCK and eval BLOCK are terms: what follows their closing brace is read as an
# operator, so / * % ? + - after them divide, multiply and so on.
# Catches a / or ? after a block read as the start of a pattern.

=== operators after do and eval blocks
--- script
$x = do { 4 } / 2; print "$x\n";
$x = do { 4 } * 2 + do { 1 } - 1; print "$x\n";
$x = eval { 3 } % 2; print "$x\n";
$r = eval { 1 } ? "yes" : "no"; print "$r\n";
$s = do { "a" } x 3; print "$s\n";
$i = 0; do { $i++ } while $i < 3; print "$i\n";
do { $i-- } until $i <= 0; print "$i\n";
--- stdout
2
8
1
yes
aaa
3
0
