# Scripts a user writes to summarise text: hashes keyed by captured fields, comma keys,
# field splitting, transliteration counts and here-documents.
# Catches keys, fields or counts going wrong when a summary is built.

=== log summary by hour
--- script
while (<STDIN>) {
    next unless /^(\d\d):(\d\d):\d\d (\w+) (.*)$/;
    $hits{$1}++;
    $bylevel{$1, $3}++;
    $last{$3} = $4;
}
for ($h = 0; $h < 24; $h++) {
    $k = $h < 10 ? "0$h" : "$h";
    next unless defined $hits{$k};
    print "$k: $hits{$k} lines";
    foreach $lv ('INFO', 'WARN', 'ERROR') {
        print " $lv=$bylevel{$k,$lv}" if $bylevel{$k, $lv};
    }
    print "\n";
}
print "last error: $last{'ERROR'}\n";
print "lines: $.\n";
--- stdin
09:15:02 INFO start
09:47:10 WARN disk
10:01:00 INFO ok
10:30:59 ERROR fail
10:31:00 INFO retry
garbage line
13:00:00 INFO done
--- stdout
09: 2 lines INFO=1 WARN=1
10: 3 lines INFO=2 ERROR=1
13: 1 lines INFO=1
last error: fail
lines: 7

=== csv sums with split and empty fields
--- script
while (<STDIN>) {
    chop;
    ($name, $qty, $price) = split(/,/);
    next if $. == 1;
    $total += $qty * $price;
    $count{$name} += $qty;
}
print "total: $total\n";
print "widget: $count{'widget'}, gadget: $count{'gadget'}, blank: $count{''}\n";
print join("|", split(/,/, "a,b,,c,,")), "\n";
@f = split(/,/, "a,b,,,");
print scalar(@f), "\n";
($first, $rest) = split(/,/, "a,b,c,d", 2);
print "$first / $rest\n";
print join("|", split(/(,)/, "x,y")), "\n";
print join("|", split(' ', "  lead  and trail  ")), "\n";
print join("|", split(//, "abc")), "\n";
--- stdin
name,qty,price
widget,2,1.5
gadget,1,10
widget,3,1.5
,5,1
--- stdout
total: 22.5
widget: 5, gadget: 1, blank: 5
a|b||c
2
a / b,c,d
x|,|y
lead|and|trail
a|b|c

=== autosplit fields with -a and eof
--- args
-an {script} data.txt
--- script
$total += $F[1];
$cols = @F if @F > $cols;
print "$F[0]: $F[1]\n";
print "total=$total max fields=$cols\n" if eof;
--- file data.txt
apples 3 red
  pears   10
plums 7 purple dark
--- stdout
apples: 3
pears: 10
plums: 7
total=20 max fields=4

=== comma keys with the subscript separator
--- script
$h{"a", "b"} = 1;
@k = keys %h;
print length($k[0]), " ", $k[0] eq "a\034b" ? "default" : "other", "\n";
$; = ":";
$grid{1, 2} = "a";
$grid{"x", "y", "z"} = "b";
print $grid{"1:2"}, $grid{'x:y:z'}, "\n";
($i, $j) = split(/$;/, "3:4");
$m{$i, $j} = $i * $j;
print "$m{3,4} $m{'3:4'}\n";
@k = keys %m;
print "$k[0]\n";
--- stdout
3 default
ab
12 12
3:4

=== character counts with tr
--- script
while (<STDIN>) {
    $vowels += tr/aeiouAEIOU//;
    $upper += ($_ =~ tr/A-Z//);
    $digits += tr/0-9/0-9/;
    tr/a-z/A-Z/;
    print;
}
print "vowels=$vowels upper=$upper digits=$digits\n";
$s = "hello   world";
($t = $s) =~ tr/a-zA-Z//cs;
print "$t|$s\n";
$u = "aabbccdd"; $n = ($u =~ tr/a-c//s); print "$u $n\n";
$d = "hello world"; $n = ($d =~ tr/lo//d); print "$d $n\n";
$r = "a-b_c"; $r =~ tr/a-c_-/A-C  /; print "$r\n";
--- stdin
Hello World 42
abc XYZ 7
--- stdout
HELLO WORLD 42
ABC XYZ 7
vowels=4 upper=5 digits=3
hello world|hello   world
abcdd 6
he wrd 5
A B C

=== here-documents with interpolation
--- script
$name = "World"; @list = (1, 2, 3); %h = ('k', 'v');
print <<EOT;
Hello, $name!
List: @list
Elem: $list[1] $list[$#list] Hash: $h{k} and $h{'k'}
Braced: ${name}ly
Email: user\@host
EOT
print <<'RAW';
No $interp here @list\n
RAW
print <<"Q" . "tail\n";
quoted $name
Q
$" = "-";
print "@list[0,1] @list\n";
--- stdout
Hello, World!
List: 1 2 3
Elem: 2 3 Hash: v and v
Braced: Worldly
Email: user@host
No $interp here @list\n
quoted World
tail
1-2 1-2-3
