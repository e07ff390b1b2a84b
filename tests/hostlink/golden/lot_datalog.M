KAVRON
202601010000
Kavron 1.0




LOT42







ZU300B #1
T01 VF     IF=10mA  V    MIN 0.1
T02 VR
T1-U2 FAIL T2-U2 PASS          2
T1-U1 PASS T2-U1 PASS          1
