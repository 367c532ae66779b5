# Small complete jobs: filling a template, rot13, path parsing, a per-file match count,
# a sectioned config file, word frequencies and fixed-width columns.
# Catches a regression in a complete small job, where features meet.

=== fill a template from a hash with s///e
--- script
%vars = ('name', 'Ann', 'n', 3);
while (<DATA>) {
    s/\$(\w+)/defined $vars{$1} ? $vars{$1} : "?$1?"/ge;
    print;
}
__END__
Dear $name,
you have $n new $things.
--- stdout
Dear Ann,
you have 3 new ?things?.

=== rot13 with tr
--- script
$_ = "Hello, World!";
tr/a-zA-Z/n-za-mN-ZA-M/;
print "$_\n";
tr/a-zA-Z/n-za-mN-ZA-M/;
print "$_\n";
--- stdout
Uryyb, Jbeyq!
Hello, World!

=== split paths with rindex and substr
--- script
foreach $p ("/usr/lib/libc.so.6", "notes.txt", "/tmp/dir/") {
    $slash = rindex($p, "/");
    $base = substr($p, $slash + 1);
    $dir = $slash >= 0 ? substr($p, 0, $slash) : ".";
    $dot = index($base, ".");
    $ext = $dot >= 0 ? substr($base, $dot + 1) : "";
    print "$dir|$base|$ext\n";
}
--- stdout
/usr/lib|libc.so.6|so.6
.|notes.txt|txt
/tmp/dir||

=== count matching lines per file
--- args
-n {script} a.log b.log
--- script
$c++ if /error/i;
if (eof) { print "$ARGV:$c\n"; $c = 0; }
--- file a.log
Error 1
ok
ERROR 2
--- file b.log
fine
--- stdout
a.log:2
b.log:0

=== parse a sectioned config file
--- script
while (<STDIN>) {
    chop;
    next if /^\s*(#|$)/;
    if (/^\[(\w+)\]$/) { $sec = $1; next; }
    if (/^(\w+)\s*=\s*(.*)$/) { $conf{$sec, $1} = $2; $keys{$sec} .= " $1"; next; }
    warn "line $.: cannot parse\n";
}
foreach $s ('db', 'web') {
    print "$s:$keys{$s}\n";
    foreach $k (split(' ', $keys{$s})) { print "  $k=[$conf{$s,$k}]\n"; }
}
--- stdin
# comment
[db]
host = localhost
port=5432

[web]
root = /var/www
name = my site
bogus line
--- stdout
db: host port
  host=[localhost]
  port=[5432]
web: root name
  root=[/var/www]
  name=[my site]
--- stderr
line 9: cannot parse

=== word frequencies
--- script
while (<STDIN>) {
    tr/A-Z/a-z/;
    foreach $w (split(/\W+/)) { next if $w eq ""; $freq{$w}++; $total++; }
}
foreach $w ('the', 'cat', 'dog', 'a', 'bird') { printf("%s %d\n", $w, $freq{$w}); }
@k = keys %freq;
print "total $total distinct ", scalar(@k), "\n";
--- stdin
The cat and the dog.
A cat, a CAT!
--- stdout
the 2
cat 3
dog 1
a 2
bird 0
total 9 distinct 5

=== fixed-width columns with a total at the end
--- args
-n {script} items.txt
--- script
$name = substr($_, 0, 6);
$amt = substr($_, 6);
$name =~ s/\s+$//;
$sum += $amt;
print "$name=$amt";
print "sum $sum\n" if eof();
--- file items.txt
apple    12
pear      3
--- stdout
apple=   12
pear=    3
sum 15
