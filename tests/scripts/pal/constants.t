# The 125 read-only $pal'... constants: their values in table order, numbers above 32767
# read as positive, and an assignment is undone by the next read.

=== every constant and its value
# Cf10Key is no constant: it reads as undefined.
--- script
@names = split(' ', 'Black White SmallFont MediumFont LargeFont ForceRule AndRule OrRule XorRule
  InvForceRule InvAndRule InvOrRule InvXorRule TxtRule OutlineFill SolidFill PatternFill
  SolidLine DashedLine ScrollLeft ScrollRight ScrollUp ScrollDown LevelMeter ProgMeter
  WSBorder WSDBorder WSFrame WSBMask WSShadow WSSmlFont WSSaveBG WSMenu WSHP100 WSHP200
  WSHelp MIGray MISkip DnOK DnCancel NoKey F1Key F2Key F3Key F4Key F5Key F6Key F7Key
  F8Key F9Key F10Key F11Key F12Key Sf1Key Sf2Key Sf3Key Sf4Key Sf5Key Sf6Key Sf7Key
  Sf8Key Sf9Key Sf10Key Sf11Key Sf12Key Af1Key Af2Key Af3Key Af4Key Af5Key Af6Key
  Af7Key Af8Key Af9Key Af10Key Af11Key Af12Key Cf1Key Cf2Key Cf3Key Cf4Key Cf5Key
  Cf6Key Cf7Key Cf8Key Cf9Key Cf11Key Cf12Key ZoomKey DelKey UpKey DownKey LeftKey
  RightKey PgupKey PgdnKey HomeKey EndKey InsKey MenuKey StabKey CutKey CopyKey
  PasteKey BackKey EnterKey SpaceKey EscKey AppmgrKey SetupKey FilerKey DbaseKey
  CalcKey ApptKey LotusKey PhoneKey NoteKey MemoKey DatacommKey QuickenKey MacrosKey
  WorldKey WatchKey CcmailKey DosKey Cf10Key');
for $n (@names) {
    $v = eval "\$pal'$n";
    printf "%s=%s\n", $n, defined($v) ? $v : 'undef';
}
print scalar(@names), " names\n";
--- stdout
Black=1
White=0
SmallFont=2056
MediumFont=2571
LargeFont=4108
ForceRule=0
AndRule=1
OrRule=2
XorRule=3
InvForceRule=4
InvAndRule=5
InvOrRule=6
InvXorRule=7
TxtRule=8
OutlineFill=0
SolidFill=1
PatternFill=2
SolidLine=65535
DashedLine=21845
ScrollLeft=0
ScrollRight=1
ScrollUp=2
ScrollDown=3
LevelMeter=1
ProgMeter=2
WSBorder=1
WSDBorder=2
WSFrame=13
WSBMask=15
WSShadow=16
WSSmlFont=32
WSSaveBG=64
WSMenu=81
WSHP100=113
WSHP200=82
WSHelp=109
MIGray=64
MISkip=128
DnOK=65535
DnCancel=65534
NoKey=0
F1Key=15104
F2Key=15360
F3Key=15616
F4Key=15872
F5Key=16128
F6Key=16384
F7Key=16640
F8Key=16896
F9Key=17152
F10Key=17408
F11Key=34048
F12Key=34304
Sf1Key=21504
Sf2Key=21760
Sf3Key=22016
Sf4Key=22272
Sf5Key=22528
Sf6Key=22784
Sf7Key=23040
Sf8Key=23296
Sf9Key=23552
Sf10Key=23808
Sf11Key=34560
Sf12Key=34816
Af1Key=26624
Af2Key=26880
Af3Key=27136
Af4Key=27392
Af5Key=27648
Af6Key=27904
Af7Key=28160
Af8Key=28416
Af9Key=28672
Af10Key=28928
Af11Key=35584
Af12Key=35840
Cf1Key=24064
Cf2Key=24320
Cf3Key=24576
Cf4Key=24832
Cf5Key=25088
Cf6Key=25344
Cf7Key=25600
Cf8Key=25856
Cf9Key=26112
Cf11Key=35072
Cf12Key=35328
ZoomKey=53248
DelKey=21248
UpKey=18432
DownKey=20480
LeftKey=19200
RightKey=19712
PgupKey=18688
PgdnKey=20736
HomeKey=18176
EndKey=20224
InsKey=20992
MenuKey=51200
StabKey=3840
CutKey=54272
CopyKey=54528
PasteKey=54784
BackKey=8
EnterKey=13
SpaceKey=32
EscKey=27
AppmgrKey=41984
SetupKey=44544
FilerKey=43008
DbaseKey=47616
CalcKey=49152
ApptKey=45056
LotusKey=48128
PhoneKey=46080
NoteKey=48640
MemoKey=47104
DatacommKey=45568
QuickenKey=44032
MacrosKey=43520
WorldKey=50688
WatchKey=46592
CcmailKey=48896
DosKey=49664
Cf10Key=undef
126 names

=== an assignment is undone by the next read
--- script
print $pal'F1Key, "\n";
$pal'F1Key = 5;
print $pal'F1Key, "\n";
$pal'EscKey++;
print $pal'EscKey, "\n";
$pal'Black .= "x";
print $pal'Black + 1, "\n";
--- stdout
15104
15104
27
2

=== values above 32767 are positive numbers
--- script
print $pal'SolidLine, " ", $pal'DnCancel, " ", $pal'DosKey, "\n";
print $pal'DnOK > 0 ? "positive\n" : "negative\n";
printf "%x %x\n", $pal'DashedLine, $pal'ZoomKey;
--- stdout
65535 65534 49664
positive
5555 d000

=== constants are numbers in every operation
--- script
print $pal'WSBorder | $pal'WSShadow | $pal'WSSaveBG, "\n";
print $pal'MediumFont >> 8, "x", $pal'MediumFont & 255, "\n";
print $pal'Sf10Key - $pal'Sf1Key, " ", $pal'Af10Key - $pal'Af1Key, " ", $pal'Cf9Key - $pal'Cf1Key, "\n";
--- stdout
81
10x11
2304 2304 2048
