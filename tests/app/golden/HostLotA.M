HB-07
<stamp>
5.4.1.01N10.25 ZN




LOTA







ZU300B #1
T01 VF     IF=10mA  V    MIN 0.1
T02 VR  IR=1uA
A1 PASS B1 PASS          1
A3 PASS B3 PASS          3
A2 FAIL B2 FAIL          2
