const a = `x ${y}
  z`;
/* c */ let b = 0x1F; // d
