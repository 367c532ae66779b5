# Quoted constructs, numbers, here-documents, patterns, substitutions, transliterations,
# input operators and the ends of a script compile under -c.
# Catches a quoted construct that ends too early or too late.

=== strings and numbers
--- args
-c {script}
--- script
$s = 'single $x @y \n \' \\';
$s = "double $x @y ${name} $h{'k'} $a[1] \t\n\e\a\f\b\r \x41 \101 \cA \$ \@ \\";
$s = "\lLower \uupper \LLOWER\E \UUPPER\E";
$s = `echo back`;
$s = q(paren) . q[bracket] . q{brace} . q<angle> . q/slash/ . q!bang!;
$s = qq(x $y) . qq{z $w} . qq[$v] . qq<$u> . qq|bar $t|;
$s = qx(ls) . qx{pwd} . qx[date];
$s = "a string
that spans
three lines";
$s = 'and a single-quoted
one';
$n = 0x1F + 0xfF + 017 + 0 + 1_000 + 1_0.5_0 + .5 + 1.5e3 + 1E-2 + 2e+2 + 0.25;
$n = 12345678901234567890 + 3.14159265358979 + 1.;
$r = 1 .. 5;
@r = (1..5);
$s = "nested \"quotes\" and 'single' ones";
$s = '';
$s = "";
--- stderr
script.wk syntax OK

=== here-documents
# Every terminator form, text continuing after the << on the same line, and an empty
# terminator that ends the body at the first empty line.
--- args
-c {script}
--- script
print <<EOF . "after\n";
plain $interpolated body
EOF
print <<"QUOTED", <<'RAW';
quoted $x body
QUOTED
raw $x body
RAW
$out = <<`CMD`;
echo hi
CMD
$t = <<\LIT;
literal $x
LIT
print <<"";
ends at the empty line

print "done\n";
--- stderr
script.wk syntax OK

=== patterns substitutions and transliterations
# m closes with the character it opens with (no bracket pairs); s and tr pair brackets.
--- args
-c {script}
--- script
$r = /abc/; $r = /a.c/i; $r = /^x/o; $r = /y$/g; $r = /z/gio;
$r = $x =~ m/abc/; $r = $x =~ m|a(b)c|; $r = $x =~ m#x#; $r = $x =~ m{y{;
$r = $x =~ m'lit$'; $r = $x =~ m!bang!; $r = $x =~ m,comma,;
$r = $x =~ ?once?; $r = ?again?;
$r = $x !~ /no/;
$r = $x =~ /$var/; $r = $x =~ /a$var\d+/; $r = $x =~ /@list/;
$r = $x =~ /^(\w+)\s*=\s*(.*)$/; $r = $x =~ /a|b|c/; $r = $x =~ /[a-z0-9_]+/;
$r = $x =~ /\bword\b/; $r = $x =~ /a{2,3}b{1}c{2,}/; $r = $x =~ /x*y+z?/;
$x =~ s/a/b/; $x =~ s/a/b/g; $x =~ s/a/b/i; $x =~ s/a/b/o; $x =~ s/A/b/gio;
$x =~ s{a}{b}; $x =~ s(a)(b); $x =~ s[a][b]; $x =~ s<a><b>; $x =~ s{a}(b);
$x =~ s'a'$b'; $x =~ s!a!b!; $x =~ s|a|b|;
$x =~ s/(\d+)/$1 + 1/e; $x =~ s/(\w)/\1\1/g; $x =~ s/x/$&$&/; $x =~ s/$pat/$rep/;
s/^\s+//; s/\s+$//;
$x =~ tr/a-z/A-Z/; $x =~ tr/a-c//d; $x =~ tr/a-zA-Z//cd; $x =~ tr/a//s; $x =~ tr/ab/x/cds;
$x =~ y/abc/xyz/; $x =~ tr[a-z][A-Z]; $x =~ y(a)(b); $x =~ tr/\-\\//;
tr/a-z/A-Z/; y/x/y/;
$n = ($x =~ tr/a//);
--- stderr
script.wk syntax OK

=== input operators and globs
--- args
-c {script}
--- script
$line = <STDIN>;
@lines = <STDIN>;
while (<STDIN>) { print; }
while (<>) { print; }
while ($l = <FH>) { print $l; }
$line = <$fh>;
while (<$fh>) { }
@files = <*.c>;
while (<*.txt>) { print; }
@g = <$dir/*.h>;
$l = <>;
--- stderr
script.wk syntax OK

=== end of script with DATA
# __END__ stops the script; with an earlier <DATA> the rest is the DATA handle's text,
# however unparseable it is.
--- args
-c {script}
--- script
while (<DATA>) { print; }
__END__
this is ) not ( wick {{{ text
"unterminated
--- stderr
script.wk syntax OK

=== end of script without DATA
# __END__ ends the script even when nothing reads DATA.
--- args
-c {script}
--- script
print "x\n";
__END__
anything at all (
--- stderr
script.wk syntax OK

=== ctrl z ends the script
# The byte 26 ends the text like the end of the file.
--- args
-c {script}
--- script
print "x\n";
 junk ) (
--- stderr
script.wk syntax OK
