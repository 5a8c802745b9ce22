
;; Function g (_Z1gP1S, funcdef_no=0, decl_uid=2390, cgraph_uid=1, symbol_order=0)

int g (struct S * s)
{
  struct A * a;
  int i;
  int r;
  int _1;
  int _2;
  struct A * * _3;
  sizetype _4;
  sizetype _5;
  sizetype _6;
  struct A * * _7;
  struct A * _8;
  struct A * * _9;
  long unsigned int _10;
  long unsigned int _11;
  struct A * * _12;
  int (*) () * _13;
  int (*) () _14;
  int _15;
  int _25;
  int _29;

  <bb 2> [local count: 118111598]:
  _29 = s_22(D)->n;
  if (_29 > 0)
    goto <bb 3>; [89.00%]
  else
    goto <bb 9>; [11.00%]

  <bb 3> [local count: 955630225]:
  # _2 = PHI <_15(8), _29(2)>
  # r_32 = PHI <r_16(8), 0(2)>
  # i_34 = PHI <i_28(8), 0(2)>
  _1 = i_34 + 8;
  if (_1 < _2)
    goto <bb 4>; [50.00%]
  else
    goto <bb 5>; [50.00%]

  <bb 4> [local count: 477815112]:
  _3 = s_22(D)->c;
  _4 = (sizetype) i_34;
  _5 = _4 + 8;
  _6 = _5 * 8;
  _7 = _3 + _6;
  _8 = *_7;
  __builtin_prefetch (_8);

  <bb 5> [local count: 955630225]:
  _9 = s_22(D)->c;
  _10 = (long unsigned int) i_34;
  _11 = _10 * 8;
  _12 = _9 + _11;
  a_23 = *_12;
  if (a_23 != 0B)
    goto <bb 6>; [70.00%]
  else
    goto <bb 8>; [30.00%]

  <bb 6> [local count: 668941161]:
  _13 = a_23->_vptr.A;
  _14 = *_13;
  _25 = OBJ_TYPE_REF(_14;(const struct A)a_23->0B) (a_23);
  if (_25 == 27)
    goto <bb 7>; [34.00%]
  else
    goto <bb 8>; [66.00%]

  <bb 7> [local count: 227439997]:
  r_27 = r_32 + 1;

  <bb 8> [local count: 955630226]:
  # r_16 = PHI <r_32(5), r_27(7), r_32(6)>
  i_28 = i_34 + 1;
  _15 = s_22(D)->n;
  if (_15 > i_28)
    goto <bb 3>; [89.00%]
  else
    goto <bb 9>; [11.00%]

  <bb 9> [local count: 118111600]:
  # r_33 = PHI <r_16(8), 0(2)>
  return r_33;

}



;; Function k (_Z1kP1S, funcdef_no=1, decl_uid=2400, cgraph_uid=2, symbol_order=1)

int k (struct S * s)
{
  struct A * a;
  int i;
  int r;
  int _1;
  struct A * * _3;
  sizetype _4;
  sizetype _5;
  sizetype _6;
  struct A * * _7;
  struct A * _8;
  struct A * * _9;
  long unsigned int _10;
  long unsigned int _11;
  struct A * * _12;
  int _13;
  int _14;
  int _24;
  int _26;

  <bb 2> [local count: 118111598]:
  _26 = s_19(D)->n;
  if (_26 > 0)
    goto <bb 3>; [89.00%]
  else
    goto <bb 8>; [11.00%]

  <bb 3> [local count: 955630225]:
  # _24 = PHI <_14(7), _26(2)>
  # r_23 = PHI <r_15(7), 0(2)>
  # i_28 = PHI <i_22(7), 0(2)>
  _1 = i_28 + 8;
  if (_1 < _24)
    goto <bb 4>; [50.00%]
  else
    goto <bb 5>; [50.00%]

  <bb 4> [local count: 477815112]:
  _3 = s_19(D)->c;
  _4 = (sizetype) i_28;
  _5 = _4 + 8;
  _6 = _5 * 8;
  _7 = _3 + _6;
  _8 = *_7;
  __builtin_prefetch (_8);

  <bb 5> [local count: 955630225]:
  _9 = s_19(D)->c;
  _10 = (long unsigned int) i_28;
  _11 = _10 * 8;
  _12 = _9 + _11;
  a_20 = *_12;
  if (a_20 != 0B)
    goto <bb 6>; [70.00%]
  else
    goto <bb 7>; [30.00%]

  <bb 6> [local count: 668941161]:
  _13 = a_20->x;
  r_21 = _13 + r_23;

  <bb 7> [local count: 955630226]:
  # r_15 = PHI <r_23(5), r_21(6)>
  i_22 = i_28 + 1;
  _14 = s_19(D)->n;
  if (_14 > i_22)
    goto <bb 3>; [89.00%]
  else
    goto <bb 8>; [11.00%]

  <bb 8> [local count: 118111600]:
  # r_27 = PHI <r_15(7), 0(2)>
  return r_27;

}


