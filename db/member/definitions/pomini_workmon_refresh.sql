-- The statement rows (workmon) follow the daily wage rows (workday): after every
-- insert, update or delete of workday the statement rows of the affected
-- (member, company, month, site, subcontract, customer, trade, worker) are
-- computed again from that month's daily rows.
--   wmil             days with work units (a day with 0 units is not counted)
--   wmtwor1..8       sum of the month's units per work kind (wdwor1..8)
--   wmwor1..31       units of each day (all kinds together)
--   wmkum, wmsd1..3, wmgj1..3, wmgab, wmju   sums of the daily amounts
--   wmupr            follows the daily rate of the month's last day until a
--                    user enters one by hand; then it is the user's
--   wmbkum, wmykum, wmgkum   insurance amounts, entered by hand, never touched
-- A statement row with no daily rows left is deleted. Missing subcontract,
-- customer or trade codes count as empty text. Daily rows whose date is not
-- eight digits belong to no month and are left out.
--
-- One plan for every call, built for index lookups: a plan made while the
-- table was nearly empty (or planning the statement again on every row) is
-- what made a month's run slow. Rows left without daily rows are deleted one
-- by one by their key.
create or replace function pomini_workmon_refresh(p_keys pomini_workmon_key[]) returns void
    language plpgsql
    set search_path = pg_catalog, public
    set plan_cache_mode = force_generic_plan
    set enable_seqscan = off
as $$
declare
    v_key pomini_workmon_key;
begin
    if coalesce(cardinality(p_keys), 0) = 0 then
        return;
    end if;

    -- Statement rows left without daily rows, one primary-key delete each.
    for v_key in select distinct * from unnest(p_keys) loop
        perform from workday d
         where d.member_mid = v_key.member_mid and d.wdcomcode = v_key.comcode
           and d.wdjuno = v_key.juno
           and left(d.wdnal, 6) = v_key.month and d.wdnal ~ '^[0-9]{8}$'
           and d.wdscode || '' = v_key.scode and coalesce(d.wdsucode, '') = v_key.sucode
           and coalesce(d.wdccode, '') = v_key.ccode and coalesce(d.wdocode, '') = v_key.ocode
         limit 1;
        if not found then
            delete from workmon
             where member_mid = v_key.member_mid and wmcomcode = v_key.comcode
               and wmnal = v_key.month || '01' and wmscode = v_key.scode
               and wmsucode = v_key.sucode and wmccode = v_key.ccode
               and wmocode = v_key.ocode and wmjuno = v_key.juno;
        end if;
    end loop;

    with g as materialized (
        select k.*, s.*
          from (select distinct * from unnest(p_keys)) k
         cross join lateral (
            select count(*) as n,
                   count(*) filter (where a.units > 0) as il,
                   coalesce(sum(a.w1), 0) as t1, coalesce(sum(a.w2), 0) as t2,
                   coalesce(sum(a.w3), 0) as t3, coalesce(sum(a.w4), 0) as t4,
                   coalesce(sum(a.w5), 0) as t5, coalesce(sum(a.w6), 0) as t6,
                   coalesce(sum(a.w7), 0) as t7, coalesce(sum(a.w8), 0) as t8,
                   coalesce(sum(a.units) filter (where a.day = 1), 0) as wor1,
                   coalesce(sum(a.units) filter (where a.day = 2), 0) as wor2,
                   coalesce(sum(a.units) filter (where a.day = 3), 0) as wor3,
                   coalesce(sum(a.units) filter (where a.day = 4), 0) as wor4,
                   coalesce(sum(a.units) filter (where a.day = 5), 0) as wor5,
                   coalesce(sum(a.units) filter (where a.day = 6), 0) as wor6,
                   coalesce(sum(a.units) filter (where a.day = 7), 0) as wor7,
                   coalesce(sum(a.units) filter (where a.day = 8), 0) as wor8,
                   coalesce(sum(a.units) filter (where a.day = 9), 0) as wor9,
                   coalesce(sum(a.units) filter (where a.day = 10), 0) as wor10,
                   coalesce(sum(a.units) filter (where a.day = 11), 0) as wor11,
                   coalesce(sum(a.units) filter (where a.day = 12), 0) as wor12,
                   coalesce(sum(a.units) filter (where a.day = 13), 0) as wor13,
                   coalesce(sum(a.units) filter (where a.day = 14), 0) as wor14,
                   coalesce(sum(a.units) filter (where a.day = 15), 0) as wor15,
                   coalesce(sum(a.units) filter (where a.day = 16), 0) as wor16,
                   coalesce(sum(a.units) filter (where a.day = 17), 0) as wor17,
                   coalesce(sum(a.units) filter (where a.day = 18), 0) as wor18,
                   coalesce(sum(a.units) filter (where a.day = 19), 0) as wor19,
                   coalesce(sum(a.units) filter (where a.day = 20), 0) as wor20,
                   coalesce(sum(a.units) filter (where a.day = 21), 0) as wor21,
                   coalesce(sum(a.units) filter (where a.day = 22), 0) as wor22,
                   coalesce(sum(a.units) filter (where a.day = 23), 0) as wor23,
                   coalesce(sum(a.units) filter (where a.day = 24), 0) as wor24,
                   coalesce(sum(a.units) filter (where a.day = 25), 0) as wor25,
                   coalesce(sum(a.units) filter (where a.day = 26), 0) as wor26,
                   coalesce(sum(a.units) filter (where a.day = 27), 0) as wor27,
                   coalesce(sum(a.units) filter (where a.day = 28), 0) as wor28,
                   coalesce(sum(a.units) filter (where a.day = 29), 0) as wor29,
                   coalesce(sum(a.units) filter (where a.day = 30), 0) as wor30,
                   coalesce(sum(a.units) filter (where a.day = 31), 0) as wor31,
                   (array_agg(a.wdupr order by a.wdnal desc))[1] as upr,
                   coalesce(sum(a.wdkum), 0) as kum, coalesce(sum(a.wdsd1), 0) as sd1,
                   coalesce(sum(a.wdsd2), 0) as sd2, coalesce(sum(a.wdsd3), 0) as sd3,
                   coalesce(sum(a.wdgj1), 0) as gj1, coalesce(sum(a.wdgj2), 0) as gj2,
                   coalesce(sum(a.wdgj3), 0) as gj3, coalesce(sum(a.wdgab), 0) as gab,
                   coalesce(sum(a.wdju), 0) as ju
              from (select d.wdnal, substr(d.wdnal, 7, 2)::int as day,
                           coalesce(d.wdupr, 0) as wdupr,
                           coalesce(d.wdwor1, 0) as w1, coalesce(d.wdwor2, 0) as w2,
                           coalesce(d.wdwor3, 0) as w3, coalesce(d.wdwor4, 0) as w4,
                           coalesce(d.wdwor5, 0) as w5, coalesce(d.wdwor6, 0) as w6,
                           coalesce(d.wdwor7, 0) as w7, coalesce(d.wdwor8, 0) as w8,
                           coalesce(d.wdwor1, 0) + coalesce(d.wdwor2, 0) + coalesce(d.wdwor3, 0)
                             + coalesce(d.wdwor4, 0) + coalesce(d.wdwor5, 0) + coalesce(d.wdwor6, 0)
                             + coalesce(d.wdwor7, 0) + coalesce(d.wdwor8, 0) as units,
                           d.wdkum, d.wdsd1, d.wdsd2, d.wdsd3, d.wdgj1, d.wdgj2, d.wdgj3,
                           d.wdgab, d.wdju
                      from workday d
                     where d.member_mid = k.member_mid and d.wdcomcode = k.comcode
                       and d.wdjuno = k.juno
                       -- Month and site are compared as expressions: that keeps
                       -- the planner on the worker index (one worker's rows)
                       -- rather than an index of everyone's month or site.
                       and left(d.wdnal, 6) = k.month and d.wdnal ~ '^[0-9]{8}$'
                       and d.wdscode || '' = k.scode and coalesce(d.wdsucode, '') = k.sucode
                       and coalesce(d.wdccode, '') = k.ccode
                       and coalesce(d.wdocode, '') = k.ocode) a
         ) s
    )
    insert into workmon as w (member_mid, wmcomcode, wmnal, wmscode, wmsucode, wmccode, wmocode, wmjuno,
                              wmil, wmtwor1, wmtwor2, wmtwor3, wmtwor4, wmtwor5, wmtwor6, wmtwor7, wmtwor8,
                              wmwor1, wmwor2, wmwor3, wmwor4, wmwor5, wmwor6, wmwor7, wmwor8, wmwor9, wmwor10, wmwor11, wmwor12, wmwor13, wmwor14, wmwor15, wmwor16, wmwor17, wmwor18, wmwor19, wmwor20, wmwor21, wmwor22, wmwor23, wmwor24, wmwor25, wmwor26, wmwor27, wmwor28, wmwor29, wmwor30, wmwor31,
                              wmupr, wmuprauto, wmkum, wmsd1, wmsd2, wmsd3, wmgj1, wmgj2, wmgj3, wmgab, wmju)
    select g.member_mid, g.comcode, g.month || '01', g.scode, g.sucode, g.ccode, g.ocode, g.juno,
           g.il, g.t1, g.t2, g.t3, g.t4, g.t5, g.t6, g.t7, g.t8,
           g.wor1, g.wor2, g.wor3, g.wor4, g.wor5, g.wor6, g.wor7, g.wor8, g.wor9, g.wor10, g.wor11, g.wor12, g.wor13, g.wor14, g.wor15, g.wor16, g.wor17, g.wor18, g.wor19, g.wor20, g.wor21, g.wor22, g.wor23, g.wor24, g.wor25, g.wor26, g.wor27, g.wor28, g.wor29, g.wor30, g.wor31,
           g.upr, g.upr, g.kum, g.sd1, g.sd2, g.sd3, g.gj1, g.gj2, g.gj3, g.gab, g.ju
      from g
     where g.n > 0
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

-- Members cannot call the refresh themselves, so no one can name another
-- member's keys.
revoke all on function pomini_workmon_refresh(pomini_workmon_key[]) from public;
comment on function pomini_workmon_refresh(pomini_workmon_key[]) is
'Recomputes the workmon rows of the given keys from workday (run by the workday triggers): '
'wmil days with units, wmtwor1-8 units per kind, wmwor1-31 units per day, money sums; '
'wmupr follows the last daily rate until entered by hand; wmbkum, wmykum, wmgkum are never '
'touched; a row without daily rows is deleted.';
