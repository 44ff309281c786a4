-- A read a user put on a worker's day by hand (the unregistered-card screen,
-- the photo screen) stamps the daily row's dummy2 column with the time of the
-- change; the day preparation leaves the time and photo of a stamped row alone,
-- since the read may be of a card that is not the worker's and so is not
-- recognised as his chosen read.
--
-- pomini_require_found(n): raises no_data_found (P0002) when n is 0, so that
-- a batch whose read has gone meanwhile stops before it writes anything.

create function pomini_require_found(p_count bigint) returns bigint
    language plpgsql
    set search_path = pg_catalog, public
as $$
begin
    if coalesce(p_count, 0) = 0 then
        raise exception 'the terminal read is gone' using errcode = 'P0002';
    end if;
    return p_count;
end
$$;
revoke all on function pomini_require_found(bigint) from public;
grant execute on function pomini_require_found(bigint) to pomini_members;

create or replace function pomini_attach_reads(p_mid text, p_comcode text, p_date text, p_scode text,
                                    p_start text, p_face boolean) returns integer
    language plpgsql
    set search_path = pg_catalog, public
as $$
declare
    pending constant text[] := array['', '5', '6', '7', '8'];
    v_day date;
    v_start time := time '00:00';
    v_from timestamp;
    v_until timestamp;
    v_in_filter text;
    v_out_filter text;
    v_reads pomini_term_read[];
    v_mine pomini_term_read[];
    v_done pomini_term_read[];
    v_chosen_in text[];
    v_chosen_out text[];
begin
    if pomini_mid() is null or p_mid is distinct from pomini_mid() then
        raise exception 'attendance of another member' using errcode = '42501';
    end if;
    -- A screen without a chosen site still calls; there is nothing to prepare.
    if coalesce(btrim(p_scode), '') = '' or coalesce(btrim(p_comcode), '') = '' then
        return 0;
    end if;
    if p_date is null or p_date !~ '^[0-9]{8}$' then
        raise exception 'invalid work date "%"', p_date using errcode = '22007';
    end if;
    v_day := to_date(p_date, 'YYYYMMDD');
    if to_char(v_day, 'YYYYMMDD') <> p_date then
        raise exception 'invalid work date "%"', p_date using errcode = '22008';
    end if;
    if p_start ~ '^([01][0-9]|2[0-3])[0-5][0-9]$' then
        v_start := make_time(substr(p_start, 1, 2)::int, substr(p_start, 3, 2)::int, 0);
    end if;
    v_from := v_day + v_start;
    v_until := v_day + 1 + v_start;

    if p_face then
        v_in_filter := $q$plirfcode = 'ZZZZZZZZ' and btrim(split_part(plbigo, '/', 7)) in ('M', 'J')$q$;
        v_out_filter := $q$plorfcode = 'ZZZZZZZZ' and btrim(split_part(plbigo, '/', 7)) in ('M', 'J')$q$;
    else
        v_in_filter := $q$plirfcode not in ('00000000', 'ZZZZZZZZ') and btrim(plirfcode) <> ''$q$;
        v_out_filter := $q$plorfcode not in ('00000000', 'ZZZZZZZZ') and btrim(plorfcode) <> ''$q$;
    end if;

    -- Arrival reads of the date; departure reads from the date's midnight up to
    -- the next day's start (a night shift's departure after midnight).
    select coalesce(array_agg(row(
               r.kind, r.card, r.bigo,
               case when p_face then btrim(split_part(r.bigo, '/', 6)) else r.card end,
               case when p_face then btrim(split_part(r.bigo, '/', 7)) else 'M' end,
               r.at, r.pic, r.regdate, coalesce(btrim(r.chk), ''),
               null, null, null, null)::pomini_term_read), '{}')
      into v_reads
      from dblink('pomini_term', format(
               'select ''I'', plirfcode, plbigo, plintime, '
               '       case when coalesce(btrim(plichk), '''') = any (%1$L::text[]) then plinpic end, '
               '       regdate, plichk '
               '  from plrfin where member_mid = %2$L and pliscode = %3$L and plinal = %4$L and %5$s '
               'union all '
               'select ''O'', plorfcode, plbigo, plouttime, '
               '       case when coalesce(btrim(plochk), '''') = any (%1$L::text[]) then ploutpic end, '
               '       regdate, plochk '
               '  from plrfout where member_mid = %2$L and ploscode = %3$L and plonal in (%4$L, %6$L) '
               '   and plouttime >= %7$L::timestamp and plouttime < %8$L::timestamp and %9$s',
               pending, p_mid, p_scode, p_date, v_in_filter, to_char(v_day + 1, 'YYYYMMDD'),
               to_char(v_day::timestamp, 'YYYY-MM-DD HH24:MI:SS'),
               to_char(v_until, 'YYYY-MM-DD HH24:MI:SS'), v_out_filter))
           as r(kind text, card text, bigo text, at timestamp, pic bytea, regdate timestamp, chk text);

    -- Reads of registered workers (a card code, or a worker number typed at a tablet).
    select coalesce(array_agg(row(
               x.kind, x.card, x.bigo, x.matchkey, x.matchkind, x.at, x.pic, x.regdate, x.chk,
               x.ljuno, coalesce(nullif(btrim(x.lsucode), ''), '##########'), x.lccode, x.locode
           )::pomini_term_read), '{}')
      into v_mine
      from (select r.kind, r.card, r.bigo, r.matchkey, r.matchkind, r.at, r.pic, r.regdate, r.chk,
                   l.ljuno, l.lsucode, l.lccode, l.locode
              from unnest(v_reads) r
              join labor l on l.member_mid = p_mid and l.lcomcode = p_comcode
                   and l.rfcode = r.matchkey
             where r.matchkind = 'M' and r.matchkey <> ''
            union all
            select r.kind, r.card, r.bigo, r.matchkey, r.matchkind, r.at, r.pic, r.regdate, r.chk,
                   l.ljuno, l.lsucode, l.lccode, l.locode
              from unnest(v_reads) r
              join labor l on l.member_mid = p_mid and l.lcomcode = p_comcode
                   and replace(l.ljuno, '-', '') = r.matchkey
             where r.matchkind = 'J' and r.matchkey <> '') x;

    -- Workers whose arrival or departure a user chose.
    v_chosen_in := array(select m.juno from unnest(v_mine) m where m.kind = 'I' and m.chk = '3');
    v_chosen_out := array(select m.juno from unnest(v_mine) m where m.kind = 'O' and m.chk = '3');

    -- Arrival: the earliest pending read, unless the row has an earlier time or
    -- a user chose the worker's arrival read.
    insert into pliworkday as p (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode,
                                 pliwdsucode, pliwdccode, pliwdocode, pliwdintime, pliwdinpic,
                                 pliwdtime1, pliwdregdate, pliwdworkmin)
    select p_mid, p_comcode, p_date, a.juno, p_scode, a.sucode, a.ccode, a.ocode, a.at, a.pic,
           a.card, a.regdate, 0
      from (select distinct on (m.juno) m.*
              from unnest(v_mine) m
             where m.kind = 'I' and m.chk = any (pending)
             order by m.juno, m.at) a
     where not (a.juno = any (v_chosen_in)
                and exists (select from pliworkday x
                             where x.member_mid = p_mid and x.pliwdcomcode = p_comcode
                               and x.pliwdnal = p_date and x.pliwdjuno = a.juno and x.pliwdscode = p_scode))
    on conflict (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode) do update
       set pliwdintime = excluded.pliwdintime, pliwdinpic = excluded.pliwdinpic,
           pliwdtime1 = excluded.pliwdtime1, pliwdregdate = excluded.pliwdregdate,
           pliwdworkmin = 0, pliwdregcalc = null, pliwdusercalc = null
     where (p.pliwdintime is null or excluded.pliwdintime < p.pliwdintime)
       and coalesce(p.pliwddummy2, '') = '';

    -- The reads this call takes: every pending arrival read, and the pending
    -- departure reads from the worker's arrival (or the day's start) on.
    select coalesce(array_agg(m), '{}')
      into v_done
      from unnest(v_mine) m
     where m.chk = any (pending)
       and (m.kind = 'I'
            or m.at >= least(coalesce((select p.pliwdintime from pliworkday p
                                        where p.member_mid = p_mid and p.pliwdcomcode = p_comcode
                                          and p.pliwdnal = p_date and p.pliwdjuno = m.juno
                                          and p.pliwdscode = p_scode), v_from), v_from));

    -- A departure without an arrival read still shows the worker: a bare arrival row.
    insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode,
                            pliwdsucode, pliwdccode, pliwdocode, pliwdworkmin)
    select distinct on (m.juno) p_mid, p_comcode, p_date, m.juno, p_scode, m.sucode, m.ccode, m.ocode, 0
      from unnest(v_done) m
     where m.kind = 'O'
    on conflict (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode) do nothing;

    -- Departure: the latest taken read after the arrival, unless the row has a
    -- later time or a user chose the worker's departure read. The day's minutes
    -- are then computed again (departure rows serve every site of the day).
    with o as (
        select distinct on (m.juno) m.*
          from unnest(v_done) m
         where m.kind = 'O'
           and m.at > coalesce((select p.pliwdintime from pliworkday p
                                 where p.member_mid = p_mid and p.pliwdcomcode = p_comcode
                                   and p.pliwdnal = p_date and p.pliwdjuno = m.juno
                                   and p.pliwdscode = p_scode), '-infinity')
         order by m.juno, m.at desc
    ), written as (
        insert into ploworkday as q (member_mid, plowdcomcode, plowdnal, plowdjuno, plowdouttime,
                                     plowdoutpic, plowdtime2, plowdregdate)
        select p_mid, p_comcode, p_date, o.juno, o.at, o.pic, o.card, o.regdate
          from o
         where not (o.juno = any (v_chosen_out)
                    and exists (select from ploworkday x
                                 where x.member_mid = p_mid and x.plowdcomcode = p_comcode
                                   and x.plowdnal = p_date and x.plowdjuno = o.juno))
        on conflict (member_mid, plowdcomcode, plowdnal, plowdjuno) do update
           set plowdouttime = excluded.plowdouttime, plowdoutpic = excluded.plowdoutpic,
               plowdtime2 = excluded.plowdtime2, plowdregdate = excluded.plowdregdate
         where (q.plowdouttime is null or excluded.plowdouttime > q.plowdouttime)
           and coalesce(q.plowddummy2, '') = ''
        returning plowdjuno
    )
    update pliworkday p
       set pliwdworkmin = 0, pliwdregcalc = null, pliwdusercalc = null
     where p.member_mid = p_mid and p.pliwdcomcode = p_comcode and p.pliwdnal = p_date
       and p.pliwdjuno = any (array(select w.plowdjuno from written w));

    -- Mark what was taken; this runs last so that a failure above leaves the
    -- reads pending for the next call.
    if exists (select from unnest(v_done) m where m.kind = 'I') then
        perform dblink_exec('pomini_term', format(
            'update plrfin set plichk = ''1'' '
            ' where member_mid = %L and pliscode = %L and plinal = %L '
            '   and coalesce(btrim(plichk), '''') = any (%L::text[]) '
            '   and (plirfcode, plintime, coalesce(plbigo, '''')) in '
            '       (select * from unnest(%L::text[], %L::timestamp[], %L::text[]))',
            p_mid, p_scode, p_date, pending,
            (select array_agg(m.card) from unnest(v_done) m where m.kind = 'I'),
            (select array_agg(to_char(m.at, 'YYYY-MM-DD HH24:MI:SS')) from unnest(v_done) m where m.kind = 'I'),
            (select array_agg(coalesce(m.bigo, '')) from unnest(v_done) m where m.kind = 'I')));
    end if;
    if exists (select from unnest(v_done) m where m.kind = 'O') then
        perform dblink_exec('pomini_term', format(
            'update plrfout set plochk = ''1'' '
            ' where member_mid = %L and ploscode = %L and plonal in (%L, %L) '
            '   and coalesce(btrim(plochk), '''') = any (%L::text[]) '
            '   and (plorfcode, plouttime, coalesce(plbigo, '''')) in '
            '       (select * from unnest(%L::text[], %L::timestamp[], %L::text[]))',
            p_mid, p_scode, p_date, to_char(v_day + 1, 'YYYYMMDD'), pending,
            (select array_agg(m.card) from unnest(v_done) m where m.kind = 'O'),
            (select array_agg(to_char(m.at, 'YYYY-MM-DD HH24:MI:SS')) from unnest(v_done) m where m.kind = 'O'),
            (select array_agg(coalesce(m.bigo, '')) from unnest(v_done) m where m.kind = 'O')));
    end if;
    return cardinality(v_done);
end
$$;
