-- Shared body of pnmrfin (card reads) and pnmrfinzzz (face-tablet reads).
-- Reads are matched to every worker of the member and company, wherever he
-- is registered, by card code and by worker number (pomini_read_workers), and
-- the day's existing rows are looked up by their key for each read, so
-- preparing a day stays proportional to its reads.
-- The terminal reads are read into one array per column; every choice (first
-- arrival, last departure, reads taken) is made on the rows without their
-- photos, numbered by their place in the arrays, and the two inserts take
-- the photo of the read they write from the photo array by that number.
create or replace function pomini_attach_reads(p_mid text, p_comcode text, p_date text,
                                               p_scode text, p_start text, p_face boolean)
    returns integer
    language plpgsql
    set search_path = pg_catalog, public
    -- Planned for each call with its own values (the rules it calls inherit
    -- this): the read arrays' lengths are what the joins below are chosen by.
    -- After a few calls a session would otherwise keep one plan for every
    -- array length, with nested loops over the day's rows and the terminal
    -- database's mark sent row by row.
    set plan_cache_mode = force_custom_plan
as $$
declare
    pending constant text[] := array['', '5', '6', '7', '8'];
    v_day date;
    v_start time := time '00:00';
    v_from timestamp;
    v_until timestamp;
    v_taken integer;
    v_in_card text[];
    v_in_at timestamp[];
    v_in_bigo text[];
    v_out_card text[];
    v_out_at timestamp[];
    v_out_bigo text[];
    -- The terminal database's rows, one array per column, in the same order.
    v_kind text[];
    v_card text[];
    v_bigo text[];
    v_at timestamp[];
    v_pic bytea[];
    v_regdate timestamp[];
    v_chk text[];
    -- The departures chosen, and the workers whose rows were written.
    v_last_juno text[];
    v_last_at timestamp[];
    v_last_n integer[];
    v_last_card text[];
    v_last_regdate timestamp[];
    v_arrived text[];
    v_written text[];
begin
    if pomini_mid() is null or p_mid is distinct from pomini_mid() then
        raise exception 'attendance of another member' using errcode = '42501';
    end if;
    -- A screen without a chosen site still calls; there is nothing to prepare.
    if coalesce(btrim(p_scode), '') = '' or coalesce(btrim(p_comcode), '') = '' then
        return 0;
    end if;
    -- The terminal database's rules check the site again.
    perform pomini_require_site(p_scode);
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

    -- Arrival reads of the date; departure reads from the date's midnight up
    -- to the next day's start (a night shift's departure after midnight).
    select array_agg(r.kind), array_agg(r.card), array_agg(r.bigo), array_agg(r.at),
           array_agg(r.pic), array_agg(r.regdate), array_agg(r.chk)
      into v_kind, v_card, v_bigo, v_at, v_pic, v_regdate, v_chk
      from pomini_term_site_reads(p_scode, p_date, to_char(v_day + 1, 'YYYYMMDD'),
                                  v_day::timestamp, v_until, p_face, pending) as r;

    with r as (
        select s.n::integer as n, s.kind, s.card, s.bigo,
               case when p_face then btrim(split_part(s.bigo, '/', 6)) else s.card end as matchkey,
               case when p_face then btrim(split_part(s.bigo, '/', 7)) else 'M' end as matchkind,
               s.at, s.regdate, coalesce(btrim(s.chk), '') as chk
          from unnest(v_kind, v_card, v_bigo, v_at, v_regdate, v_chk) with ordinality
               as s(kind, card, bigo, at, regdate, chk, n)
    ), w as materialized (
        -- The registered workers behind the reads (a card code, or a worker
        -- number typed at a tablet), wherever they are registered: a worker of
        -- another site who clocks in here is attached here.
        select w.*
          from pomini_read_workers(
                   p_comcode, p_scode,
                   array(select distinct r.matchkey from r
                          where r.matchkind = 'M' and r.matchkey <> ''),
                   array(select distinct r.matchkey from r
                          where r.matchkind = 'J' and r.matchkey <> '')) w
    ), m as materialized (
        select r.*, w.ljuno as juno, w.sucode, w.ccode, w.ocode
          from r join w on w.kind = r.matchkind and w.matchkey = r.matchkey
         where r.matchkey <> ''
    ), chosen as (
        -- Workers whose arrival or departure a user chose.
        select m.juno, bool_or(m.kind = 'I' and m.chk = '3') as chose_in,
               bool_or(m.kind = 'O' and m.chk = '3') as chose_out
          from m group by m.juno
    ), old_in as (
        select p.pliwdjuno as juno, p.pliwdintime as intime
          from pliworkday p
         where p.member_mid = p_mid and p.pliwdcomcode = p_comcode and p.pliwdnal = p_date
           and p.pliwdscode = p_scode
    ), first_in as (
        -- Arrival: the earliest pending read, unless a user chose the worker's
        -- arrival read and his row exists.
        select a.*
          from (select distinct on (m.juno) m.*
                  from m where m.kind = 'I' and m.chk = any (pending)
                 order by m.juno, m.at) a
          left join chosen c on c.juno = a.juno
          left join old_in o on o.juno = a.juno
         where not (coalesce(c.chose_in, false) and o.juno is not null)
    ), new_in as (
        -- The arrival of each worker with a row once the arrivals are written:
        -- an existing row keeps an earlier time.
        select coalesce(o.juno, f.juno) as juno,
               case when f.juno is not null and (o.juno is null or o.intime is null
                                                 or f.at < o.intime)
                    then f.at else o.intime end as intime
          from old_in o full join first_in f on f.juno = o.juno
    ), done as materialized (
        -- The reads this call takes: every pending arrival read, and the
        -- pending departure reads from the worker's arrival (or the day's
        -- start) on.
        select m.*
          from m left join new_in n on n.juno = m.juno
         where m.chk = any (pending)
           and (m.kind = 'I' or m.at >= least(coalesce(n.intime, v_from), v_from))
    ), arrivals as (
        insert into pliworkday as p (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode,
                                     pliwdsucode, pliwdccode, pliwdocode, pliwdintime, pliwdinpic,
                                     pliwdtime1, pliwdregdate, pliwdworkmin)
        select p_mid, p_comcode, p_date, f.juno, p_scode, f.sucode, f.ccode, f.ocode, f.at,
               v_pic[f.n],
               f.card, f.regdate, 0
          from first_in f
        on conflict (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode) do update
           set pliwdintime = excluded.pliwdintime, pliwdinpic = excluded.pliwdinpic,
               pliwdtime1 = excluded.pliwdtime1, pliwdregdate = excluded.pliwdregdate,
               pliwdworkmin = 0, pliwdregcalc = null, pliwdusercalc = null
         where (p.pliwdintime is null or excluded.pliwdintime < p.pliwdintime)
           and coalesce(p.pliwddummy2, '') = ''
        returning p.pliwdjuno
    ), bare as (
        -- A departure without an arrival read still shows the worker: a bare
        -- arrival row.  (new_in's numbers are never null; "not in" looks them
        -- up in one hash, where "not exists" was planned as a loop over
        -- every pair.)
        insert into pliworkday (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode,
                                pliwdsucode, pliwdccode, pliwdocode, pliwdworkmin)
        select distinct on (d.juno) p_mid, p_comcode, p_date, d.juno, p_scode, d.sucode, d.ccode,
               d.ocode, 0
          from done d
         where d.kind = 'O' and d.juno not in (select n.juno from new_in n)
        on conflict (member_mid, pliwdcomcode, pliwdnal, pliwdjuno, pliwdscode) do nothing
        returning 1
    ), last_out as (
        -- Departure: the latest taken read after the arrival, unless a user
        -- chose the worker's departure read and his departure row exists.
        select o.*
          from (select distinct on (d.juno) d.*
                  from done d left join new_in n on n.juno = d.juno
                 where d.kind = 'O' and d.at > coalesce(n.intime, '-infinity')
                 order by d.juno, d.at desc) o
          left join chosen c on c.juno = o.juno
         where not (coalesce(c.chose_out, false)
                    and exists (select from ploworkday x
                                 where x.member_mid = p_mid and x.plowdcomcode = p_comcode
                                   and x.plowdnal = p_date and x.plowdjuno = o.juno))
    )
    select count(*)::integer,
           array_agg(d.card) filter (where d.kind = 'I'),
           array_agg(d.at) filter (where d.kind = 'I'),
           array_agg(coalesce(d.bigo, '')) filter (where d.kind = 'I'),
           array_agg(d.card) filter (where d.kind = 'O'),
           array_agg(d.at) filter (where d.kind = 'O'),
           array_agg(coalesce(d.bigo, '')) filter (where d.kind = 'O'),
           (select array_agg(a.pliwdjuno::text) from arrivals a),
           (select array_agg(o.juno::text) from last_out o),
           (select array_agg(o.at) from last_out o),
           (select array_agg(o.n) from last_out o),
           (select array_agg(o.card) from last_out o),
           (select array_agg(o.regdate) from last_out o)
      into v_taken, v_in_card, v_in_at, v_in_bigo, v_out_card, v_out_at, v_out_bigo,
           v_arrived, v_last_juno, v_last_at, v_last_n, v_last_card, v_last_regdate
      from done d;

    -- The departures in a statement of their own: the check of a departure row
    -- (its worker arrived at the user's site that day) sees the arrivals above.
    with written as (
        insert into ploworkday as q (member_mid, plowdcomcode, plowdnal, plowdjuno, plowdouttime,
                                     plowdoutpic, plowdtime2, plowdregdate)
        select p_mid, p_comcode, p_date, o.juno, o.at, v_pic[o.n], o.card, o.regdate
          from unnest(v_last_juno, v_last_at, v_last_n, v_last_card, v_last_regdate)
               as o(juno, at, n, card, regdate)
        on conflict (member_mid, plowdcomcode, plowdnal, plowdjuno) do update
           set plowdouttime = excluded.plowdouttime, plowdoutpic = excluded.plowdoutpic,
               plowdtime2 = excluded.plowdtime2, plowdregdate = excluded.plowdregdate
         where (q.plowdouttime is null or excluded.plowdouttime > q.plowdouttime)
           and coalesce(q.plowddummy2, '') = ''
        returning q.plowdjuno
    )
    select array_agg(w.plowdjuno::text) into v_written from written w;

    -- A changed departure: the day's minutes are computed again at every site
    -- (departure rows serve every site).  Rows the arrivals above wrote are
    -- already waiting; the other sites' rows through their owner function.
    if v_written is not null then
        update pliworkday p
           set pliwdworkmin = 0, pliwdregcalc = null, pliwdusercalc = null
         where p.member_mid = p_mid and p.pliwdcomcode = p_comcode and p.pliwdnal = p_date
           and p.pliwdscode = p_scode and p.pliwdjuno = any (v_written)
           and not p.pliwdjuno = any (coalesce(v_arrived, '{}'));
        perform pomini_rewait_other_sites(p_comcode, p_date, p_scode, v_written);
    end if;

    -- Mark what was taken, last, in the same transaction as the rows written
    -- above: a failure above leaves the reads pending for the next call.
    if v_taken > 0 then
        perform pomini_term_mark_taken(p_scode, p_date, to_char(v_day + 1, 'YYYYMMDD'), pending,
                                       coalesce(v_in_card, '{}'), coalesce(v_in_at, '{}'),
                                       coalesce(v_in_bigo, '{}'), coalesce(v_out_card, '{}'),
                                       coalesce(v_out_at, '{}'), coalesce(v_out_bigo, '{}'));
    end if;
    return v_taken;
end
$$;

revoke all on function pomini_attach_reads(text, text, text, text, text, boolean) from public;
grant execute on function pomini_attach_reads(text, text, text, text, text, boolean) to pomini_members;
