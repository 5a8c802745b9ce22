
;; Function g (_Z1gP1S, funcdef_no=0, decl_uid=2390, cgraph_uid=1, symbol_order=0)

int g (struct S * s)
{
  int D.2423;
  struct A * a;
  int i;
  int r;
  int D.2421;
  bool iftmp.1;
  bool retval.0;

  r = 0;
  i = 0;
  goto <D.2398>;
  <D.2397>:
  _1 = i + 8;
  _2 = s->n;
  if (_1 < _2) goto <D.2409>; else goto <D.2410>;
  <D.2409>:
  _3 = s->c;
  _4 = (sizetype) i;
  _5 = _4 + 8;
  _6 = _5 * 8;
  _7 = _3 + _6;
  _8 = *_7;
  __builtin_prefetch (_8);
  goto <D.2411>;
  <D.2410>:
  <D.2411>:
  _9 = s->c;
  _10 = (long unsigned int) i;
  _11 = _10 * 8;
  _12 = _9 + _11;
  a = *_12;
  if (a != 0B) goto <D.2416>; else goto <D.2414>;
  <D.2416>:
  _13 = a->_vptr.A;
  _14 = *_13;
  D.2423 = OBJ_TYPE_REF(_14;(const struct A)a->0B) (a);
  _15 = D.2423;
  if (_15 == 27) goto <D.2417>; else goto <D.2414>;
  <D.2417>:
  iftmp.1 = 1;
  goto <D.2415>;
  <D.2414>:
  iftmp.1 = 0;
  <D.2415>:
  retval.0 = iftmp.1;
  if (retval.0 != 0) goto <D.2418>; else goto <D.2419>;
  <D.2418>:
  r = r + 1;
  goto <D.2420>;
  <D.2419>:
  <D.2420>:
  i = i + 1;
  <D.2398>:
  _16 = s->n;
  if (i < _16) goto <D.2397>; else goto <D.2395>;
  <D.2395>:
  D.2421 = r;
  goto <D.2422>;
  <D.2422>:
  return D.2421;
}



;; Function k (_Z1kP1S, funcdef_no=1, decl_uid=2400, cgraph_uid=2, symbol_order=1)

int k (struct S * s)
{
  struct A * a;
  int i;
  int r;
  int D.2430;

  r = 0;
  i = 0;
  goto <D.2408>;
  <D.2407>:
  _1 = i + 8;
  _2 = s->n;
  if (_1 < _2) goto <D.2424>; else goto <D.2425>;
  <D.2424>:
  _3 = s->c;
  _4 = (sizetype) i;
  _5 = _4 + 8;
  _6 = _5 * 8;
  _7 = _3 + _6;
  _8 = *_7;
  __builtin_prefetch (_8);
  goto <D.2426>;
  <D.2425>:
  <D.2426>:
  _9 = s->c;
  _10 = (long unsigned int) i;
  _11 = _10 * 8;
  _12 = _9 + _11;
  a = *_12;
  if (a != 0B) goto <D.2427>; else goto <D.2428>;
  <D.2427>:
  _13 = a->x;
  r = r + _13;
  goto <D.2429>;
  <D.2428>:
  <D.2429>:
  i = i + 1;
  <D.2408>:
  _14 = s->n;
  if (i < _14) goto <D.2407>; else goto <D.2405>;
  <D.2405>:
  D.2430 = r;
  goto <D.2431>;
  <D.2431>:
  return D.2430;
}


