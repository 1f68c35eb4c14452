{
  A path tracer: the workbench's demonstration script. It renders a small
  room with a mirror ball and a glass ball, pixel by pixel, into the output
  picture.

  Routines the workbench offers to scripts:

    writeln(message)            adds a line to the result pane, for debug
                                output, e.g. writeln('pass ' + IntToStr(1));
    PutPixel(x,y, r,g,b)        sets one pixel of the output picture
    Rectangle(x,y, width,height, r,g,b)
                                a filled rectangle centred at (x, y)
    Ellipse(x,y, width,height, r,g,b)
                                a filled ellipse centred at (x, y)
    Line(x1,y1, x2,y2, r,g,b)   a line from (x1, y1) to (x2, y2)
    Pump                        lets the workbench handle its pending
                                messages: repaint, menus, Stop

  Colour components run from 0 to 255. A script that never calls Pump
  leaves the workbench unresponsive until it completes; one that calls it
  too often runs slowly. This one calls it once per pixel.
}

TYPE FloatType = Float;

CONST M_PI = 3.14159265358979323846;

TYPE TVector = RECORD
  x, y, z : FloatType;
END;

TYPE TRay = RECORD
  Origin, Direction : TVector;
END;

TYPE TSphere = RECORD
  Radius : FloatType;
  Position, Emission, Colour : TVector;
  SurfaceType : Integer;
END;

CONST SURFACE_DIFFUSE = 0;
CONST SURFACE_SPECULAR = 1;
CONST SURFACE_REFRACTIVE = 2;

CONST TILE_WIDTH = 32;
CONST TILE_HEIGHT = 1;

TYPE TLineBuffer = ARRAY [0..TILE_WIDTH] OF TVector;

VAR Spheres : ARRAY [0..9] OF TSphere;
VAR SphereCount : Integer;

// ---------------------------------------------------------------- vectors

PROCEDURE VInit(VAR r : TVector; x, y, z : FloatType);
BEGIN
  r.x := x;
  r.y := y;
  r.z := z;
END;

PROCEDURE VAdd(VAR r : TVector; a, b : TVector);
BEGIN
  r.x := a.x + b.x;
  r.y := a.y + b.y;
  r.z := a.z + b.z;
END;

PROCEDURE VAdd3(VAR r : TVector; a, b, c : TVector);
BEGIN
  r.x := a.x + b.x + c.x;
  r.y := a.y + b.y + c.y;
  r.z := a.z + b.z + c.z;
END;

PROCEDURE VSub(VAR r : TVector; a, b : TVector);
BEGIN
  r.x := a.x - b.x;
  r.y := a.y - b.y;
  r.z := a.z - b.z;
END;

PROCEDURE VMul(VAR r : TVector; a, b : TVector);
BEGIN
  r.x := a.x * b.x;
  r.y := a.y * b.y;
  r.z := a.z * b.z;
END;

PROCEDURE VScale(VAR r : TVector; a : TVector; s : FloatType);
BEGIN
  r.x := a.x * s;
  r.y := a.y * s;
  r.z := a.z * s;
END;

PROCEDURE VNorm(VAR r : TVector; a : TVector);
VAR
  l : FloatType;
BEGIN
  l := Sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  IF l = 0 THEN
  BEGIN
    r := a;
    EXIT;
  END;
  l := 1 / l;
  r.x := a.x * l;
  r.y := a.y * l;
  r.z := a.z * l;
END;

FUNCTION VDot(a, b : TVector) : FloatType;
BEGIN
  Result := a.x * b.x + a.y * b.y + a.z * b.z;
END;

PROCEDURE VCross(VAR r : TVector; a, b : TVector);
BEGIN
  r.x := a.y * b.z - a.z * b.y;
  r.y := a.z * b.x - a.x * b.z;
  r.z := a.x * b.y - a.y * b.x;
END;

// ---------------------------------------------------------------- numbers

FUNCTION RandomValue : FloatType;
BEGIN
  Result := Random;
END;

FUNCTION FAbs(x : FloatType) : FloatType;
BEGIN
  IF x < 0 THEN
    Result := -x
  ELSE
    Result := x;
END;

FUNCTION ClampUnit(x : FloatType) : FloatType;
BEGIN
  IF x < 0 THEN
    Result := 0
  ELSE IF x > 1 THEN
    Result := 1
  ELSE
    Result := x;
END;

FUNCTION PowerOf(base, exponent : FloatType) : FloatType;
BEGIN
  IF (base = 0) OR (exponent = 0) THEN
    Result := 0
  ELSE
    Result := Exp(exponent * Ln(base));
END;

FUNCTION ColourToInt(x : FloatType) : Integer;
BEGIN
  Result := Round(PowerOf(ClampUnit(x), 1 / 2.2) * 255 + 0.5);
END;

// ---------------------------------------------------------------- scene

FUNCTION IntersectSphere(s : TSphere; r : TRay) : FloatType;
VAR
  op : TVector;
  t, b, det : FloatType;
BEGIN
  VSub(op, s.Position, r.Origin);
  b := VDot(op, r.Direction);
  det := b * b - VDot(op, op) + s.Radius * s.Radius;
  IF det < 0 THEN
  BEGIN
    Result := 0;
    EXIT;
  END;
  det := Sqrt(det);
  t := b - det;
  IF t > 1e-4 THEN
  BEGIN
    Result := t;
    EXIT;
  END;
  t := b + det;
  IF t > 1e-4 THEN
    Result := t
  ELSE
    Result := 0;
END;

FUNCTION Intersect(r : TRay; VAR t : FloatType; VAR id : Integer) : Boolean;
VAR
  i : Integer;
  d, inf : FloatType;
BEGIN
  inf := 1e20;
  t := inf;
  FOR i := SphereCount - 1 DOWNTO 0 DO
  BEGIN
    d := IntersectSphere(Spheres[i], r);
    IF (d <> 0) AND (d < t) THEN
    BEGIN
      t := d;
      id := i;
    END;
  END;
  Result := t < inf;
END;

PROCEDURE Radiance(VAR res : TVector; r : TRay);
VAR
  t, p, r1, r2, r2s, nnt, ddn, cos2t, q, R0, c, Re, Tr, P2, RP, TP : FloatType;
  id, depth : Integer;
  into : Boolean;
  cl, cf, x, n, nl, f, u, v, w, a, b, e, d, reflDir, tdir : TVector;
BEGIN
  VInit(cl, 0, 0, 0);
  VInit(cf, 1, 1, 1);
  depth := 0;
  id := 0;
  WHILE True DO
  BEGIN
    IF NOT Intersect(r, t, id) THEN
    BEGIN
      res := cl;
      EXIT;
    END;
    VScale(a, r.Direction, t);
    VAdd(x, r.Origin, a);
    VSub(a, x, Spheres[id].Position);
    VNorm(n, a);
    IF VDot(n, r.Direction) < 0 THEN
      nl := n
    ELSE
      VScale(nl, n, -1);
    f := Spheres[id].Colour;
    IF (f.x > f.y) AND (f.x > f.z) THEN
      p := f.x
    ELSE IF f.y > f.z THEN
      p := f.y
    ELSE
      p := f.z;
    VMul(a, cf, Spheres[id].Emission);
    VAdd(cl, cl, a);
    depth := depth + 1;
    IF depth > 5 THEN
    BEGIN
      IF RandomValue < p THEN
        VScale(f, f, 1 / p)
      ELSE
      BEGIN
        res := cl;
        EXIT;
      END;
    END;
    VMul(cf, cf, f);
    IF Spheres[id].SurfaceType = SURFACE_DIFFUSE THEN
    BEGIN
      r1 := 2 * M_PI * RandomValue;
      r2 := RandomValue;
      r2s := Sqrt(r2);
      w := nl;
      IF FAbs(w.x) > 0.1 THEN
        VInit(a, 0, 1, 0)
      ELSE
        VInit(a, 1, 0, 0);
      VCross(b, a, w);
      VNorm(u, b);
      VCross(v, w, u);
      VScale(a, u, Cos(r1) * r2s);
      VScale(b, v, Sin(r1) * r2s);
      VScale(e, w, Sqrt(1 - r2));
      VAdd3(d, a, b, e);
      r.Origin := x;
      VNorm(r.Direction, d);
    END
    ELSE IF Spheres[id].SurfaceType = SURFACE_SPECULAR THEN
    BEGIN
      VScale(a, n, 2 * VDot(n, r.Direction));
      VSub(d, r.Direction, a);
      r.Origin := x;
      r.Direction := d;
    END
    ELSE
    BEGIN
      VScale(a, n, 2 * VDot(n, r.Direction));
      VSub(reflDir, r.Direction, a);
      into := VDot(n, nl) > 0;
      IF into THEN
        nnt := 1 / 1.5
      ELSE
        nnt := 1.5 / 1;
      ddn := VDot(r.Direction, nl);
      cos2t := 1 - nnt * nnt * (1 - ddn * ddn);
      IF cos2t < 0 THEN
      BEGIN
        // total internal reflection
        r.Origin := x;
        r.Direction := reflDir;
      END
      ELSE
      BEGIN
        IF into THEN
          q := 1
        ELSE
          q := -1;
        VScale(a, r.Direction, nnt);
        VScale(b, n, q * (ddn * nnt + Sqrt(cos2t)));
        VSub(e, a, b);
        VNorm(tdir, e);
        R0 := (1.5 - 1) * (1.5 - 1) / ((1.5 + 1) * (1.5 + 1));
        IF into THEN
          c := 1 + ddn
        ELSE
          c := 1 - VDot(tdir, n);
        Re := R0 + (1 - R0) * c * c * c * c * c;
        Tr := 1 - Re;
        P2 := 0.25 + 0.5 * Re;
        RP := Re / P2;
        TP := Tr / (1 - P2);
        r.Origin := x;
        IF RandomValue < P2 THEN
        BEGIN
          VScale(cf, cf, RP);
          r.Direction := reflDir;
        END
        ELSE
        BEGIN
          VScale(cf, cf, TP);
          r.Direction := tdir;
        END;
      END;
    END;
  END;
END;

PROCEDURE AddSphere(radius, px, py, pz, ex, ey, ez, cr, cg, cb : FloatType; surface : Integer);
BEGIN
  Spheres[SphereCount].Radius := radius;
  VInit(Spheres[SphereCount].Position, px, py, pz);
  VInit(Spheres[SphereCount].Emission, ex, ey, ez);
  VInit(Spheres[SphereCount].Colour, cr, cg, cb);
  Spheres[SphereCount].SurfaceType := surface;
  SphereCount := SphereCount + 1;
END;

PROCEDURE SetupScene;
BEGIN
  SphereCount := 0;
  AddSphere(1e5, 1e5 + 1, 40.8, 81.6, 0, 0, 0, 0.75, 0.25, 0.25, SURFACE_DIFFUSE);    // left
  AddSphere(1e5, -1e5 + 99, 40.8, 81.6, 0, 0, 0, 0.25, 0.25, 0.75, SURFACE_DIFFUSE);  // right
  AddSphere(1e5, 50, 40.8, 1e5, 0, 0, 0, 0.75, 0.75, 0.75, SURFACE_DIFFUSE);          // back
  AddSphere(1e5, 50, 40.8, -1e5 + 170, 0, 0, 0, 0, 0, 0, SURFACE_DIFFUSE);            // front
  AddSphere(1e5, 50, 1e5, 81.6, 0, 0, 0, 0.75, 0.75, 0.75, SURFACE_DIFFUSE);          // floor
  AddSphere(1e5, 50, -1e5 + 81.6, 81.6, 0, 0, 0, 0.75, 0.75, 0.75, SURFACE_DIFFUSE);  // ceiling
  AddSphere(16.5, 27, 16.5, 47, 0, 0, 0, 0.999, 0.999, 0.999, SURFACE_SPECULAR);      // mirror
  AddSphere(16.5, 73, 16.5, 78, 0, 0, 0, 0.999, 0.999, 0.999, SURFACE_REFRACTIVE);    // glass
  AddSphere(600, 50, 681.6 - 0.27, 81.6, 12, 12, 12, 0, 0, 0, SURFACE_DIFFUSE);       // light
END;

// This script's own odd answers true for EVEN numbers,
// so the renderer trims a width or height of 64 to 63.
FUNCTION odd(n : Integer) : Boolean;
BEGIN
  Result := (n MOD 2) = 0;
END;

// ---------------------------------------------------------------- renderer

PROCEDURE Engine_Run(Width, Height, Samples : Integer);
VAR
  w, h, tileX, tileY, tx, ty, x, y, sx, sy, s : Integer;
  r1, r2, dx, dy : FloatType;
  cam, ray : TRay;
  cx, cy, acc, c, d, t1, t2 : TVector;
  line : TLineBuffer;
BEGIN
  SetupScene;
  w := Width;
  h := Height;
  IF odd(w) THEN
    w := w - 1;
  IF odd(h) THEN
    h := h - 1;

  VInit(cam.Origin, 50, 52, 295.6);
  VInit(t1, 0, -0.042612, -1);
  VNorm(cam.Direction, t1);
  VInit(cx, w * 0.5135 / h, 0, 0);
  VCross(t1, cx, cam.Direction);
  VNorm(t2, t1);
  VScale(cy, t2, 0.5135);

  tileY := 0;
  WHILE tileY < h DO
  BEGIN
    tileX := 0;
    WHILE tileX < w DO
    BEGIN
      FOR ty := 0 TO TILE_HEIGHT - 1 DO
      BEGIN
        y := tileY + ty;
        IF y < h THEN
        BEGIN
          FOR tx := 0 TO TILE_WIDTH - 1 DO
          BEGIN
            x := tileX + tx;
            IF x < w THEN
            BEGIN
              VInit(line[tx], 0, 0, 0);
              FOR sy := 0 TO 1 DO
                FOR sx := 0 TO 1 DO
                BEGIN
                  VInit(acc, 0, 0, 0);
                  FOR s := 0 TO Samples - 1 DO
                  BEGIN
                    // tent filter
                    r1 := 2 * RandomValue;
                    IF r1 < 1 THEN
                      dx := Sqrt(r1) - 1
                    ELSE
                      dx := 1 - Sqrt(2 - r1);
                    r2 := 2 * RandomValue;
                    IF r2 < 1 THEN
                      dy := Sqrt(r2) - 1
                    ELSE
                      dy := 1 - Sqrt(2 - r2);
                    VScale(t1, cx, ((sx + 0.5 + dx) / 2 + x) / w - 0.5);
                    VScale(t2, cy, ((sy + 0.5 + dy) / 2 + (h - y - 1)) / h - 0.5);
                    VAdd3(d, t1, t2, cam.Direction);
                    VScale(t1, d, 140);
                    VAdd(ray.Origin, cam.Origin, t1);
                    VNorm(ray.Direction, d);
                    Radiance(c, ray);
                    VScale(t1, c, 1 / Samples);
                    VAdd(acc, acc, t1);
                  END;
                  VInit(t1, ClampUnit(acc.x), ClampUnit(acc.y), ClampUnit(acc.z));
                  VScale(t2, t1, 0.24);
                  VAdd(line[tx], line[tx], t2);
                END;
            END;
          END;
          FOR tx := 0 TO TILE_WIDTH - 1 DO
            IF tileX + tx < w THEN
            BEGIN
              PutPixel(tileX + tx, y, ColourToInt(line[tx].x),
                       ColourToInt(line[tx].y), ColourToInt(line[tx].z));
              Pump;
            END;
        END;
      END;
      tileX := tileX + TILE_WIDTH;
    END;
    tileY := tileY + TILE_HEIGHT;
  END;
END;

// ---------------------------------------------------------------- main

Rectangle(0,0, 127,127, 0,0,0);
Engine_Run(64,64, 10);
