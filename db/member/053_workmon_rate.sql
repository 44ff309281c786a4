-- The statement row's daily rate follows the month's last daily rate until a
-- user enters one by hand: wmuprauto holds the rate last computed, and a wmupr
-- that differs from it was entered by the user and is kept.
alter table workmon add column if not exists wmuprauto numeric;

create or replace function pomini_workmon_refresh(p_keys pomini_workmon_key[]) returns void
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if coalesce(cardinality(p_keys), 0) = 0 then
        return;
    end if;

    delete from workmon w
     using unnest(p_keys) k
     where w.member_mid = k.member_mid and w.wmcomcode = k.comcode and w.wmnal = k.month || '01'
       and w.wmscode = k.scode and w.wmsucode = k.sucode and w.wmccode = k.ccode
       and w.wmocode = k.ocode and w.wmjuno = k.juno
       and not exists (
           select from workday d
            where d.member_mid = k.member_mid and d.wdcomcode = k.comcode and d.wdjuno = k.juno
              and d.wdnal between k.month || '01' and k.month || '31' and d.wdnal ~ '^[0-9]{8}$'
              and d.wdscode = k.scode and coalesce(d.wdsucode, '') = k.sucode
              and coalesce(d.wdccode, '') = k.ccode and coalesce(d.wdocode, '') = k.ocode);

    insert into workmon as w (member_mid, wmcomcode, wmnal, wmscode, wmsucode, wmccode, wmocode, wmjuno,
                              wmil, wmtwor1, wmtwor2, wmtwor3, wmtwor4, wmtwor5, wmtwor6, wmtwor7, wmtwor8,
                              wmwor1, wmwor2, wmwor3, wmwor4, wmwor5, wmwor6, wmwor7, wmwor8, wmwor9, wmwor10, wmwor11, wmwor12, wmwor13, wmwor14, wmwor15, wmwor16, wmwor17, wmwor18, wmwor19, wmwor20, wmwor21, wmwor22, wmwor23, wmwor24, wmwor25, wmwor26, wmwor27, wmwor28, wmwor29, wmwor30, wmwor31,
                              wmupr, wmuprauto, wmkum, wmsd1, wmsd2, wmsd3, wmgj1, wmgj2, wmgj3, wmgab, wmju)
    select r.member_mid, r.comcode, r.month || '01', r.scode, r.sucode, r.ccode, r.ocode, r.juno,
           count(*) filter (where r.units > 0),
           sum(r.w1), sum(r.w2), sum(r.w3), sum(r.w4), sum(r.w5), sum(r.w6), sum(r.w7), sum(r.w8),
           coalesce(sum(r.units) filter (where r.day = 1), 0),
           coalesce(sum(r.units) filter (where r.day = 2), 0),
           coalesce(sum(r.units) filter (where r.day = 3), 0),
           coalesce(sum(r.units) filter (where r.day = 4), 0),
           coalesce(sum(r.units) filter (where r.day = 5), 0),
           coalesce(sum(r.units) filter (where r.day = 6), 0),
           coalesce(sum(r.units) filter (where r.day = 7), 0),
           coalesce(sum(r.units) filter (where r.day = 8), 0),
           coalesce(sum(r.units) filter (where r.day = 9), 0),
           coalesce(sum(r.units) filter (where r.day = 10), 0),
           coalesce(sum(r.units) filter (where r.day = 11), 0),
           coalesce(sum(r.units) filter (where r.day = 12), 0),
           coalesce(sum(r.units) filter (where r.day = 13), 0),
           coalesce(sum(r.units) filter (where r.day = 14), 0),
           coalesce(sum(r.units) filter (where r.day = 15), 0),
           coalesce(sum(r.units) filter (where r.day = 16), 0),
           coalesce(sum(r.units) filter (where r.day = 17), 0),
           coalesce(sum(r.units) filter (where r.day = 18), 0),
           coalesce(sum(r.units) filter (where r.day = 19), 0),
           coalesce(sum(r.units) filter (where r.day = 20), 0),
           coalesce(sum(r.units) filter (where r.day = 21), 0),
           coalesce(sum(r.units) filter (where r.day = 22), 0),
           coalesce(sum(r.units) filter (where r.day = 23), 0),
           coalesce(sum(r.units) filter (where r.day = 24), 0),
           coalesce(sum(r.units) filter (where r.day = 25), 0),
           coalesce(sum(r.units) filter (where r.day = 26), 0),
           coalesce(sum(r.units) filter (where r.day = 27), 0),
           coalesce(sum(r.units) filter (where r.day = 28), 0),
           coalesce(sum(r.units) filter (where r.day = 29), 0),
           coalesce(sum(r.units) filter (where r.day = 30), 0),
           coalesce(sum(r.units) filter (where r.day = 31), 0),
           (array_agg(r.wdupr order by r.wdnal desc))[1],
           (array_agg(r.wdupr order by r.wdnal desc))[1],
           sum(r.wdkum), sum(r.wdsd1), sum(r.wdsd2), sum(r.wdsd3),
           sum(r.wdgj1), sum(r.wdgj2), sum(r.wdgj3), sum(r.wdgab), sum(r.wdju)
      from (select k.*, d.wdnal, substr(d.wdnal, 7, 2)::int as day,
                   coalesce(d.wdupr, 0) as wdupr,
                   coalesce(d.wdwor1, 0) as w1, coalesce(d.wdwor2, 0) as w2,
                   coalesce(d.wdwor3, 0) as w3, coalesce(d.wdwor4, 0) as w4,
                   coalesce(d.wdwor5, 0) as w5, coalesce(d.wdwor6, 0) as w6,
                   coalesce(d.wdwor7, 0) as w7, coalesce(d.wdwor8, 0) as w8,
                   coalesce(d.wdwor1, 0) + coalesce(d.wdwor2, 0) + coalesce(d.wdwor3, 0)
                     + coalesce(d.wdwor4, 0) + coalesce(d.wdwor5, 0) + coalesce(d.wdwor6, 0)
                     + coalesce(d.wdwor7, 0) + coalesce(d.wdwor8, 0) as units,
                   coalesce(d.wdkum, 0) as wdkum, coalesce(d.wdsd1, 0) as wdsd1,
                   coalesce(d.wdsd2, 0) as wdsd2, coalesce(d.wdsd3, 0) as wdsd3,
                   coalesce(d.wdgj1, 0) as wdgj1, coalesce(d.wdgj2, 0) as wdgj2,
                   coalesce(d.wdgj3, 0) as wdgj3, coalesce(d.wdgab, 0) as wdgab,
                   coalesce(d.wdju, 0) as wdju
              from (select distinct * from unnest(p_keys)) k
              join workday d
                on d.member_mid = k.member_mid and d.wdcomcode = k.comcode and d.wdjuno = k.juno
               and d.wdnal between k.month || '01' and k.month || '31' and d.wdnal ~ '^[0-9]{8}$'
               and d.wdscode = k.scode and coalesce(d.wdsucode, '') = k.sucode
               and coalesce(d.wdccode, '') = k.ccode and coalesce(d.wdocode, '') = k.ocode) r
     group by r.member_mid, r.comcode, r.month, r.scode, r.sucode, r.ccode, r.ocode, r.juno
    on conflict (member_mid, wmcomcode, wmnal, wmscode, wmsucode, wmccode, wmocode, wmjuno) do update
       set wmil = excluded.wmil,
           wmtwor1 = excluded.wmtwor1, wmtwor2 = excluded.wmtwor2, wmtwor3 = excluded.wmtwor3,
           wmtwor4 = excluded.wmtwor4, wmtwor5 = excluded.wmtwor5, wmtwor6 = excluded.wmtwor6,
           wmtwor7 = excluded.wmtwor7, wmtwor8 = excluded.wmtwor8,
           wmwor1 = excluded.wmwor1,
           wmwor2 = excluded.wmwor2,
           wmwor3 = excluded.wmwor3,
           wmwor4 = excluded.wmwor4,
           wmwor5 = excluded.wmwor5,
           wmwor6 = excluded.wmwor6,
           wmwor7 = excluded.wmwor7,
           wmwor8 = excluded.wmwor8,
           wmwor9 = excluded.wmwor9,
           wmwor10 = excluded.wmwor10,
           wmwor11 = excluded.wmwor11,
           wmwor12 = excluded.wmwor12,
           wmwor13 = excluded.wmwor13,
           wmwor14 = excluded.wmwor14,
           wmwor15 = excluded.wmwor15,
           wmwor16 = excluded.wmwor16,
           wmwor17 = excluded.wmwor17,
           wmwor18 = excluded.wmwor18,
           wmwor19 = excluded.wmwor19,
           wmwor20 = excluded.wmwor20,
           wmwor21 = excluded.wmwor21,
           wmwor22 = excluded.wmwor22,
           wmwor23 = excluded.wmwor23,
           wmwor24 = excluded.wmwor24,
           wmwor25 = excluded.wmwor25,
           wmwor26 = excluded.wmwor26,
           wmwor27 = excluded.wmwor27,
           wmwor28 = excluded.wmwor28,
           wmwor29 = excluded.wmwor29,
           wmwor30 = excluded.wmwor30,
           wmwor31 = excluded.wmwor31,
           wmupr = case when w.wmupr is not distinct from w.wmuprauto then excluded.wmupr
                        else w.wmupr end,
           wmuprauto = excluded.wmuprauto,
           wmkum = excluded.wmkum, wmsd1 = excluded.wmsd1, wmsd2 = excluded.wmsd2,
           wmsd3 = excluded.wmsd3, wmgj1 = excluded.wmgj1, wmgj2 = excluded.wmgj2,
           wmgj3 = excluded.wmgj3, wmgab = excluded.wmgab, wmju = excluded.wmju;
end
$$;

